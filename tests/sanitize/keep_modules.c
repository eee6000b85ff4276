/* Preloaded into sanitizer runs of the show: shared modules stay mapped until exit, so the leak checker can
   name the system library (the GL driver) that a block left at exit comes from. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
