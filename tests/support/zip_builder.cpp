#include "tests/support/zip_builder.h"
