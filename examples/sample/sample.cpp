// The sample product's program: shows the arguments it was started with.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR args, int)
{
    MessageBoxA(nullptr, args && *args ? args : "(no arguments)", "Sample Editor", MB_OK | MB_ICONINFORMATION);
    return 0;
}
