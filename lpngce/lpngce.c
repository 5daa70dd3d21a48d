/* liblpngce on libpng: see lpngce.h for the contract. */
#include "lpngce/lpngce.h"

#include <png.h>
#include <setjmp.h>
#include <string.h>

#define LPNGCE_EXPORT __attribute__((visibility("default")))

/* The side limit also keeps width and height well inside int32_t, the type in which PNGInit
   returns them. */
enum { kBitsPerPixel = 24, kMaxChunkBytes = 8 * 1000 * 1000, kMaxSide = 1000000 };

/* The picture between PNGInit and PNGUnInit. */
static png_structp g_png = NULL;
static png_infop g_info = NULL;
/* A copy, because libpng goes on using it after PNGInit returns, when the caller's struct may be
   gone; the context it points to must still be there. */
static LpngceStream g_stream;
static png_uint_32 g_width = 0;
static png_uint_32 g_height = 0;

static void ReadData(png_structp png, png_bytep data, size_t length) {
  const LpngceStream* stream = (const LpngceStream*)png_get_io_ptr(png);
  size_t done = 0;
  /* A read may deliver less than asked, so the loop requests the rest and takes only 0 as the end.
     png_error does not return: it reaches OnError, which jumps to the setjmp in force. */
  while (done < length) {
    const size_t got = stream->read(stream->context, data + done, length - done);
    if (got == 0) png_error(png, "the stream ends early");
    done += got;
  }
}

static void OnError(png_structp png, png_const_charp message) {
  (void)message;
  png_longjmp(png, 1);
}

static void OnWarning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

LPNGCE_EXPORT void PNGUnInit(void) {
  /* g_info is still null when PNGInit fails between creating the two structures. */
  if (g_png != NULL) png_destroy_read_struct(&g_png, g_info != NULL ? &g_info : NULL, NULL);
  g_png = NULL;
  g_info = NULL;
  g_width = g_height = 0;
}

LPNGCE_EXPORT int PNGInit(const LpngceStream* stream, int32_t* width, int32_t* height, int32_t* bitsPerPixel) {
  /* Frees a picture left by an earlier call, so at most one is held. */
  PNGUnInit();
  if (stream == NULL || stream->read == NULL || width == NULL || height == NULL || bitsPerPixel == NULL) return 0;
  g_stream = *stream;
  g_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, OnError, OnWarning);
  if (g_png == NULL) return 0;
  g_info = png_create_info_struct(g_png);
  if (g_info == NULL) {
    PNGUnInit();
    return 0;
  }
  /* libpng errors from the calls below land here, so this has to be set before the first of them. */
  if (setjmp(png_jmpbuf(g_png))) {
    PNGUnInit();
    return 0;
  }
  /* The limits must be in place before png_read_info, which already parses and stores chunks. */
  png_set_user_limits(g_png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(g_png, kMaxChunkBytes);
  png_set_read_fn(g_png, &g_stream, ReadData);
  png_read_info(g_png, g_info);
  g_width = png_get_image_width(g_png, g_info);
  g_height = png_get_image_height(g_png, g_info);
  if (g_width == 0 || g_height == 0 || g_width > kMaxSide || g_height > kMaxSide) {
    PNGUnInit();
    return 0;
  }
  *width = (int32_t)g_width;
  *height = (int32_t)g_height;
  *bitsPerPixel = kBitsPerPixel;
  return 1;
}

/* One colour channel of a pixel with its alpha laid on white. */
static png_byte OnWhite(png_byte value, png_byte alpha) {
  /* Adding 127 rounds to nearest. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127;
     alpha 255 returns the value unchanged and alpha 0 gives 255. */
  return (png_byte)((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

LPNGCE_EXPORT int PNGGetImageBits(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t* buffer,
                                  size_t bufferSize) {
  if (g_png == NULL || buffer == NULL || bitsPerPixel != kBitsPerPixel || width <= 0 || height <= 0 ||
      (png_uint_32)width != g_width || (png_uint_32)height != g_height) {
    return 0;
  }
  /* Decoded rows (4 bytes a pixel, top row first) go to the upper half of
   * the buffer, the bitmap's rows (at most 4 bytes a pixel with their
   * padding) to the lower half. */
  const size_t w = (size_t)width, h = (size_t)height;
  /* Divides instead of computing 8 * w * h, which could overflow; passing both tests proves the
     buffer holds that many bytes. */
  if (w > SIZE_MAX / 8 / h || bufferSize / 8 / w < h) return 0;
  const size_t pixels = w * h;
  const size_t rowBytes = 4 * w;
  /* Rounds up to whole 32-bit units: 5 pixels need 15 bytes and get (120 + 31) / 32 * 4 = 16. */
  const size_t stride = (w * kBitsPerPixel + 31) / 32 * 4;
  uint8_t* const decoded = buffer + 4 * pixels;

  /* Volatile because it changes after setjmp; otherwise its value would be indeterminate after the
     jump and the row table could not be freed. */
  png_bytep* volatile rows = NULL;
  /* The jump target set in PNGInit ended with that call, so this function needs its own. */
  if (setjmp(png_jmpbuf(g_png))) {
    png_free(g_png, rows);
    return 0;
  }
  const png_byte colourType = png_get_color_type(g_png, g_info);
  const png_byte bitDepth = png_get_bit_depth(g_png, g_info);
  /* These requests bring the different PNG kinds to one form, 8-bit blue, green, red and alpha;
     png_read_update_info then makes the reported row size reflect them. */
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(g_png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(g_png);
  if (png_get_valid(g_png, g_info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(g_png);
  if (bitDepth == 16) png_set_strip_16(g_png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(g_png);
  png_set_filler(g_png, 0xFF, PNG_FILLER_AFTER); /* only where there is no alpha */
  png_set_bgr(g_png);
  png_set_interlace_handling(g_png);
  png_read_update_info(g_png, g_info);
  /* Rows are decoded straight into the caller's buffer, so a different row size must stop the work
     before the first write. */
  if (png_get_rowbytes(g_png, g_info) != rowBytes) png_error(g_png, "unexpected row size");

  rows = (png_bytep*)png_malloc(g_png, h * sizeof(png_bytep));
  for (size_t y = 0; y < h; ++y) rows[y] = decoded + y * rowBytes;
  png_read_image(g_png, rows);
  png_free(g_png, rows);
  rows = NULL;

  for (size_t y = 0; y < h; ++y) {
    const uint8_t* in = decoded + y * rowBytes;
    uint8_t* out = buffer + (h - 1 - y) * stride;
    for (size_t x = 0; x < w; ++x, in += 4, out += 3) {
      out[0] = OnWhite(in[0], in[3]);
      out[1] = OnWhite(in[1], in[3]);
      out[2] = OnWhite(in[2], in[3]);
    }
    /* out now stands 3 * w bytes into its row, so this clears just the padding. */
    memset(out, 0, stride - 3 * w);
  }
  return 1;
}
