// The study app's icon, drawn at the size a phone's home screen asks for: two cards, one
// behind the other, on the accent colour that fills the whole square, so that the
// launcher's mask (a circle, a squircle) may cut its edges and never the cards.
#pragma once

#include <string>

// The icon's sizes in the web app manifest.
inline constexpr int kSmallAppIconSize = 192;
inline constexpr int kLargeAppIconSize = 512;
inline constexpr int kLargestAppIconSize = 1024;

// The icon as a PNG file of `size` × `size` pixels (1 … kLargestAppIconSize): 8-bit RGB,
// the same bytes for the same size. Empty when `size` is out of range or memory runs out.
std::string AppIconPng(int size);
