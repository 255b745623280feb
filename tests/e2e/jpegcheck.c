/* jpegcheck: the end-to-end tests' look at a JPEG file the game wrote, through a decoder that
 * shares nothing with the game's own encoder library (stb_image).
 *
 *   jpegcheck [--565] <file.jpg> [<reference.png or .bmp>]
 *
 * Prints one line:
 *   width=W height=H baseline=0|1 sampling=HxV mad=R,G,B
 * where baseline tells a baseline frame (SOF0) from any other, sampling is the luma component's
 * sampling factors over the chroma components' (2x2 for 4:2:0; "mixed" when the two chroma
 * components differ), read from the frame header itself, and mad is the mean absolute
 * difference per channel against the reference picture of the same size (omitted without one).
 * With --565 the reference is a window picture of the game's 5-6-5 screen and is first given the
 * byte split the game's screenshot writes for each pixel value p (blue (p * 8) mod 256, green
 * (p / 8) mod 256, red p / 256), so that the difference is the encoding's own.
 * Exit code 0 when the file decoded (and the reference too), 1 otherwise, with the reason on
 * stderr. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct frame_info {
    int found;
    int baseline;
    int components;
    int h[4], v[4];
};

/* Walks the markers up to the first start-of-frame and reads its component table. */
static int read_frame(const unsigned char* data, long size, struct frame_info* out) {
    long at = 2;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return 0;
        unsigned marker = data[at + 1];
        if (marker == 0xFF) { /* fill byte */
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        long length = (long)data[at + 2] << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) return 0;
        /* SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC). */
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const unsigned char* p = data + at + 4;
            if (length < 8) return 0;
            int n = p[5];
            if (n < 1 || n > 4 || length < 8 + 3 * n) return 0;
            out->found = 1;
            out->baseline = marker == 0xC0;
            out->components = n;
            for (int i = 0; i < n; ++i) {
                out->h[i] = p[6 + 3 * i + 1] >> 4;
                out->v[i] = p[6 + 3 * i + 1] & 15;
            }
            return 1;
        }
        if (marker == 0xDA || marker == 0xD9) return 0; /* scan data before any frame header */
        at += 2 + length;
    }
    return 0;
}

static unsigned char* read_file(const char* path, long* size) {
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    unsigned char* data = NULL;
    if (fseek(f, 0, SEEK_END) == 0) {
        long n = ftell(f);
        if (n > 0 && fseek(f, 0, SEEK_SET) == 0) {
            data = malloc((size_t)n);
            if (data && fread(data, 1, (size_t)n, f) != (size_t)n) {
                free(data);
                data = NULL;
            }
            *size = n;
        }
    }
    fclose(f);
    return data;
}

/* The bytes the game's screenshot gives the encoder for the pixel a 5-6-5 screen shows as rgb. */
static void split565(unsigned char* rgb) {
    unsigned p = (unsigned)(rgb[0] >> 3) << 11 | (unsigned)(rgb[1] >> 2) << 5 | (unsigned)(rgb[2] >> 3);
    rgb[0] = (unsigned char)(p / 256);
    rgb[1] = (unsigned char)((p / 8) % 256);
    rgb[2] = (unsigned char)((p * 8) % 256);
}

int main(int argc, char** argv) {
    int as565 = 0;
    if (argc > 1 && strcmp(argv[1], "--565") == 0) {
        as565 = 1;
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: jpegcheck [--565] <file.jpg> [<reference.png>]\n");
        return 1;
    }
    long size = 0;
    unsigned char* bytes = read_file(argv[1], &size);
    if (!bytes) {
        fprintf(stderr, "jpegcheck: cannot read %s\n", argv[1]);
        return 1;
    }
    struct frame_info frame = {0};
    if (!read_frame(bytes, size, &frame)) {
        fprintf(stderr, "jpegcheck: %s has no frame header\n", argv[1]);
        free(bytes);
        return 1;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &n, 3);
    free(bytes);
    if (!pixels) {
        fprintf(stderr, "jpegcheck: %s does not decode: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }

    char sampling[32] = "none";
    if (frame.components >= 3) {
        if (frame.h[1] != frame.h[2] || frame.v[1] != frame.v[2] || frame.h[1] == 0 || frame.v[1] == 0)
            snprintf(sampling, sizeof sampling, "mixed");
        else
            snprintf(sampling, sizeof sampling, "%dx%d", frame.h[0] / frame.h[1], frame.v[0] / frame.v[1]);
    } else {
        snprintf(sampling, sizeof sampling, "grey");
    }
    printf("width=%d height=%d baseline=%d sampling=%s", w, h, frame.baseline, sampling);

    int status = 0;
    if (argc == 3) {
        int rw = 0, rh = 0, rn = 0;
        unsigned char* ref = stbi_load(argv[2], &rw, &rh, &rn, 3);
        if (!ref) {
            fprintf(stderr, "\njpegcheck: %s does not decode: %s\n", argv[2], stbi_failure_reason());
            status = 1;
        } else if (rw != w || rh != h) {
            fprintf(stderr, "\njpegcheck: %s is %dx%d, the JPEG %dx%d\n", argv[2], rw, rh, w, h);
            status = 1;
        } else {
            double sum[3] = {0, 0, 0};
            if (as565)
                for (long i = 0; i < (long)w * h; ++i) split565(ref + 3 * i);
            for (long i = 0; i < (long)w * h; ++i)
                for (int c = 0; c < 3; ++c) sum[c] += abs((int)pixels[3 * i + c] - (int)ref[3 * i + c]);
            printf(" mad=%.2f,%.2f,%.2f", sum[0] / ((double)w * h), sum[1] / ((double)w * h), sum[2] / ((double)w * h));
        }
        stbi_image_free(ref);
    }
    printf("\n");
    stbi_image_free(pixels);
    return status;
}
