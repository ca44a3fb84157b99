#include "inner.h"
#include "lib.h"

int main() { return Answer() - INNER; }
