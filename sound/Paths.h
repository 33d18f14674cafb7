#pragma once
// Splitting and rebuilding paths. '/' separates folders; the extension follows the last dot.
#include <string>

// The text before the last '/' ("/" for a file in the root folder); empty when there is none.
std::string GetFolderPart(const std::string& path);
// The text after the last '/'; the whole path when there is none; empty when it ends with '/'.
std::string GetFileNamePart(const std::string& path);
// The text after the last dot, in lower case; the whole path in lower case when it has no dot;
// empty when its only dot is its first character. The dot may lie in a folder name.
std::string GetExtension(const std::string& path);
// The text before the last dot; the whole path when it has none or its only dot is the first character.
std::string StripExtension(const std::string& path);
// The path with the file name's last extension replaced ("a.b.wav" -> "a.b.csv", "name" -> "name.csv").
std::string ChangeExtension(const std::string& path, const std::string& extension);
