// SPDX-License-Identifier: GPL-3.0-or-later
// The Haar cascade classifiers installed in the resources folder, with the
// SHA-256 digests of the files as shipped, so that an altered file is found.
#pragma once

struct CascadeFile
{
    const char* name;
    const char* sha256;
};

// The build copies the files that cmake/resources.cmake lists: change both.
inline constexpr CascadeFile kCascadeFiles[] = {
    {"misc/haarcascade_frontalface_alt.xml", "6281df13459cc218ff047d02b2ae3859b12ff14a93ffe8952f7b33fad7b9697b"},
    {"misc/haarcascade_profileface.xml", "b39a4a3be45539db146a7fc1d3e761a292c196eb88421185e6a615b3055e612d"},
    {"misc/haarcascade_fullbody.xml", "041745c71eef1b5c86aef224f17ce75b042d33314cc8f6757424f8bd8cd30aa1"},
    {"misc/haarcascade_upperbody.xml", "7328ab4fdb1592f53d98d7ea5b1b9d90e01af5d95f212af378c7eb579048bb5f"},
    {"misc/haarcascade_lowerbody.xml", "1e696e1c7c66c439ae229cfff8871f42037c357e9e1e090a2b59ebc1f8ff5cbb"},
};
