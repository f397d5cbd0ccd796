#include "tests/support/allegro_builder.h"
