#include "platform/fontconfigload.h"

#include <fontconfig/fontconfig.h>

FontConfigLoad::FontConfigLoad()
    : worker([] {
          // Makes the default configuration current; a failure is met
          // again, and handled, when Qt asks for fonts.
          FcInit();
      })
{
}

FontConfigLoad::~FontConfigLoad()
{
    wait();
}

void FontConfigLoad::wait()
{
    if (worker.joinable())
        worker.join();
}
