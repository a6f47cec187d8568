#include "app/appversion.h"
