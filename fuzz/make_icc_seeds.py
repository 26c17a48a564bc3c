#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seed corpus of fuzz_cmykprofile: small ICC profiles made by the colour library itself (lcms2,
# through ctypes), so the corpus holds no profile file from elsewhere. Run from anywhere; it writes beside
# itself into corpus/fuzz_cmykprofile.
import ctypes
import os

HERE = os.path.dirname(os.path.abspath(__file__))
lcms = ctypes.CDLL("liblcms2.so.2")
P = ctypes.c_void_p
for name, res, args in [
    ("cmsCreate_sRGBProfile", P, []),
    ("cmsCreateLab4Profile", P, [P]),
    ("cmsCreateInkLimitingDeviceLink", P, [ctypes.c_uint32, ctypes.c_double]),
    ("cmsCreateProfilePlaceholder", P, [P]),
    ("cmsSetColorSpace", None, [P, ctypes.c_uint32]),
    ("cmsSetPCS", None, [P, ctypes.c_uint32]),
    ("cmsSetDeviceClass", None, [P, ctypes.c_uint32]),
    ("cmsSetProfileVersion", None, [P, ctypes.c_double]),
    ("cmsStageAllocCLut16bit", P, [P, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32, P]),
    ("cmsPipelineAlloc", P, [P, ctypes.c_uint32, ctypes.c_uint32]),
    ("cmsPipelineInsertStage", ctypes.c_int, [P, ctypes.c_int, P]),
    ("cmsWriteTag", ctypes.c_int, [P, ctypes.c_uint32, P]),
    ("cmsSaveProfileToMem", ctypes.c_int, [P, P, ctypes.POINTER(ctypes.c_uint32)]),
    ("cmsCloseProfile", ctypes.c_int, [P]),
]:
    f = getattr(lcms, name)
    f.restype, f.argtypes = res, args


def sig(text):
    return int.from_bytes(text.encode(), "big")


def save(profile, name):
    size = ctypes.c_uint32(0)
    lcms.cmsSaveProfileToMem(profile, None, ctypes.byref(size))
    buffer = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(profile, buffer, ctypes.byref(size))
    lcms.cmsCloseProfile(profile)
    folder = os.path.join(HERE, "corpus", "fuzz_cmykprofile")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(buffer.raw[:size.value])


def cmyk_output(grid):
    """A CMYK output profile with coarse lookup tables (all zero: only the structure matters here)."""
    p = lcms.cmsCreateProfilePlaceholder(None)
    lcms.cmsSetProfileVersion(p, 2.1)
    lcms.cmsSetDeviceClass(p, sig("prtr"))
    lcms.cmsSetColorSpace(p, sig("CMYK"))
    lcms.cmsSetPCS(p, sig("Lab "))
    for tag, inputs, outputs in (("A2B0", 4, 3), ("B2A0", 3, 4)):
        pipe = lcms.cmsPipelineAlloc(None, inputs, outputs)
        lcms.cmsPipelineInsertStage(pipe, 1, lcms.cmsStageAllocCLut16bit(None, grid, inputs, outputs, None))
        lcms.cmsWriteTag(p, sig(tag), pipe)
    return p


save(lcms.cmsCreate_sRGBProfile(), "srgb.icc")
save(lcms.cmsCreateLab4Profile(None), "lab.icc")
save(cmyk_output(2), "cmyk-grid2.icc")
save(cmyk_output(5), "cmyk-grid5.icc")
