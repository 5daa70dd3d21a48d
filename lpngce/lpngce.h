/* liblpngce: the PNG utility library the reader loads at run time by name.
 *
 * It decodes one PNG picture at a time into the reader's bitmap layout:
 * 24 bits per pixel (blue, green, red), rows bottom to top, each row padded
 * to a multiple of 4 bytes. Every kind of PNG (grey of 1-16 bits, palette,
 * RGB, with alpha, interlaced) comes out that way; transparency is laid on
 * white.
 *
 * The three entry points are looked up by name. The library keeps the state
 * of the picture being decoded between PNGInit and PNGUnInit; it is not
 * thread-safe (the reader decodes on its user-interface thread only).
 */
#ifndef LPNGCE_LPNGCE_H
#define LPNGCE_LPNGCE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the library reads the PNG stream from: read() fills up to n bytes
 * of buf and returns how many it read; fewer than n means the stream ended
 * or failed. It must not throw. */
typedef struct LpngceStream {
  void* context;
  size_t (*read)(void* context, void* buf, size_t n);
} LpngceStream;

/* Reads the PNG signature and header from the stream. Non-zero on success,
 * with the picture's width, height and bits per pixel (always 24). The
 * stream must stay usable until PNGGetImageBits has returned. A picture the
 * library refuses (not a PNG, a damaged header, a side above 1,000,000)
 * gives 0. */
typedef int (*PNGInitFunction)(const LpngceStream* stream, int32_t* width, int32_t* height,
                               int32_t* bitsPerPixel);

/* Decodes the pixels of the picture PNGInit read into buffer, which holds
 * bufferSize bytes, at least 8 x width x height. width, height and
 * bitsPerPixel must be what PNGInit gave. Non-zero on success; 0 for a
 * damaged stream (bad checksum, too short, bad compressed data), a buffer
 * too small or values that differ. The buffer may be changed also when it
 * fails. */
typedef int (*PNGGetImageBitsFunction)(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t* buffer,
                                       size_t bufferSize);

/* Releases the state of the picture; harmless when there is none. */
typedef void (*PNGUnInitFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
