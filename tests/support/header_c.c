/* Compiles the public header as C99 with -pedantic -Werror, as a C host would include it. */
#include "korvel.h"

int korvel_header_compiles_as_c(void) {
    char buffer[64] = "";
    return GetError(buffer) + KORVEL_STATUS_SUCCESS;
}
