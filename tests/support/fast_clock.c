/* Preloaded into the loop test: SDL's millisecond clock runs ZORV_CLOCK_RATE times faster than the wall
   clock, so the show's 184 s pass in a fraction of that; standard output goes out line by line. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint32_t (*realTicks)(void);
static uint32_t rate = 1;

__attribute__((constructor)) static void setUp(void)
{
    const char *text = getenv("ZORV_CLOCK_RATE");
    const int asked = text ? atoi(text) : 1;
    rate = asked > 1 ? (uint32_t)asked : 1;
    setvbuf(stdout, NULL, _IOLBF, 0);
}

uint32_t SDL_GetTicks(void)
{
    if (!realTicks)
        realTicks = (uint32_t (*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks");
    return realTicks() * rate;
}
