// Web links: which addresses the reader hands to the web browser.
//
// A web link's address is stored in the device code page. Only web pages
// (http, https) and mail (mailto) are opened; any other scheme (file:,
// ssh:, javascript:, ...), a bare path or an address without a scheme is
// refused, so a title cannot make the desktop open local files or other
// programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::reader {

inline constexpr const char* kWebLinkRefusedText = "Only web (http, https) and mail (mailto) links can be opened.";
inline constexpr const char* kBrowserNotStartedText = "The web browser could not be started.";

// The address as UTF-8 when it may be opened: its scheme is http or https
// followed by "//" and more, or mailto followed by more (schemes matched
// without regard to case), and it holds no control character. None
// otherwise.
std::optional<std::string> OpenableWebAddress(std::string_view deviceBytes);

}  // namespace quorvel::reader
