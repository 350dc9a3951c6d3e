#include "console/speaker.h"
