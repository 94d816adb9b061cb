/* Entry point of the resource-only language libraries: nothing to initialise. */
int __stdcall LangDllEntry(void *instance, unsigned long reason, void *reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
