#include "lib.h"
#include "inner.h"

int main() { return Answer() - INNER; }
