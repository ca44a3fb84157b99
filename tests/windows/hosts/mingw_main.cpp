// mingw-w64's C runtime starts a program at main.
extern "C" int HostMain();

int main() { return HostMain(); }
