// The product's own particulars, shown by the About dialog. Change them here only.
#pragma once

#define LEXORA_PRODUCT_LINE L"Lexora 1.0"
#define LEXORA_COPYRIGHT L"© 2026 the Lexora developers"
// The project has no web site or mail address of its own yet: these are placeholders on the
// reserved example domain, to be replaced by the maintainers' real addresses.
#define LEXORA_WEB_ADDRESS L"https://lexora.example/"
#define LEXORA_MAIL_ADDRESS L"info@lexora.example"
