// Compiled with one layer's include paths to see whether a header is within
// that layer's reach (see layer_tests.cmake).
#include PROBE_HEADER
