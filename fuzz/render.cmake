# DIB drawing of BMP files (the pictures in the graphics packages).
vorn_fuzzer(bmp FuzzBmp.cpp plat_soft)
