#include "platform/fontconfigload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontConfigLoad::FontConfigLoad()
{
    try {
        worker = std::thread([] {
            // Makes the default configuration current; a failure is met
            // again, and handled, when Qt asks for fonts.
            FcInit();
        });
    } catch (const std::system_error &) {
        // No thread to be had: Qt reads the configuration itself.
    }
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
