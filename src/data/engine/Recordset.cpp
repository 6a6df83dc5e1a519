#include "data/engine/Recordset.h"
