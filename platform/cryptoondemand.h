#pragma once

#include <QString>

// OpenSSL's libcrypto, which SQLCipher and the record database's driver
// call, is not linked: it is loaded by its fixed name the first time the
// records are opened (see cryptoondemand.cpp). A machine can lack it, or
// have a broken copy first on its library path; then the records cannot be
// opened, and the open says so instead of ending the program.
namespace CryptoOnDemand {

// The library's file name ("libcrypto.so.3") and the package that installs
// it ("libssl3").
QString libraryName();
QString packageName();

// Loads the library, resolves every function SQLCipher and the driver
// call and tries them once on known answers. Empty when all of them are
// there and work (the library then stays loaded for the life of the
// process); otherwise why not, naming the library and what is wrong with
// it. A failure is not remembered: the next call tries
// again, so installing the package helps without a restart.
QString loadProblem();

// The native error code of a database open that failed for this reason.
QString unavailableErrorCode();

} // namespace CryptoOnDemand
