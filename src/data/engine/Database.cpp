#include "data/engine/Database.h"
