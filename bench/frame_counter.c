/* Preloaded into the real program to measure it from outside: counts the
 * frames it presents (glXSwapBuffers) and, when TARVENNIX_SEED is set, makes
 * the program's one clock seed that value, so that two builds start from the
 * same layout. Every 100 ms it appends "milliseconds frames" to the file
 * named by TARVENNIX_FRAME_LOG. When TARVENNIX_NO_MULTIDRAW is set, the GL
 * driver is made to deny having glMultiDrawArrays, so that the program draws
 * each disc by itself, as it does where a driver lacks the function. Nothing
 * else of the program changes. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long frames;
static double lastReport;

static double Milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static void (*real)(Display*, GLXDrawable);
  if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  ++frames;
  const double now = Milliseconds();
  if (now - lastReport >= 100.0) {
    const char* path = getenv("TARVENNIX_FRAME_LOG");
    FILE* log = path ? fopen(path, "a") : NULL;
    if (log) {
      fprintf(log, "%.1f %ld\n", now, frames);
      fclose(log);
    }
    lastReport = now;
  }
}

void srand(unsigned seed) {
  static void (*real)(unsigned);
  static int seeded;
  if (!real) real = (void (*)(unsigned))dlsym(RTLD_NEXT, "srand");
  const char* fixed = getenv("TARVENNIX_SEED");
  if (!seeded && fixed) seed = (unsigned)strtoul(fixed, NULL, 10);
  seeded = 1;
  real(seed);
}

/* SFML looks OpenGL functions up through glXGetProcAddressARB. */
typedef void (*GlFunction)(void);
GlFunction glXGetProcAddressARB(const GLubyte* name) {
  static GlFunction (*real)(const GLubyte*);
  if (!real) real = (GlFunction (*)(const GLubyte*))dlsym(RTLD_NEXT, "glXGetProcAddressARB");
  if (getenv("TARVENNIX_NO_MULTIDRAW") && strcmp((const char*)name, "glMultiDrawArrays") == 0) return NULL;
  return real(name);
}
