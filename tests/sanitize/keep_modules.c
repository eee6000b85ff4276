/* Preloaded into sanitizer runs: shared modules stay mapped until exit, so the leak checker can name the system
   library (the GL driver) that a block left at exit comes from, and the race checker, which ends a run whose
   suppressed library is unloaded, keeps its suppression for that driver. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
