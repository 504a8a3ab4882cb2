// The library's entry function on Windows reports success and does nothing
// else; everything is created on first use. Other platforms need none.
#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
