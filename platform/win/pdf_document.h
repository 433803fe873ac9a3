// A printed document as a PDF file: rich text (the subset of HTML that Qt's text documents
// read) laid out on A4 pages by Qt's own PDF writer.
#pragma once

#include <string>

namespace win {

// Lays out html on A4 pages and writes the PDF to the native path whole or not at all (as
// WriteWholeFile does), with title as the document's title. False with the reason in failure.
bool WritePdfDocument(const std::string& target, const std::wstring& title,
                      const std::wstring& html, std::string& failure);

} // namespace win
