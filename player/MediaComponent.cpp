#include "player/MediaComponent.h"
