#pragma once

#include <string>
#include <string_view>

// Lays out an HTML page on A4 in landscape, each page numbered "стр. N из M", and writes it
// as a PDF file, whole or not at all: a file that cannot be written keeps what it held. The text is
// set in a family with Cyrillic glyphs. Needs a QGuiApplication (the offscreen platform will do).
bool WriteRecordPdf(std::string_view html, const std::string& path);
