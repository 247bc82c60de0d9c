#pragma once

// Where the help page's contact section leads; its e-mail address also ends the
// terms of use and the privacy notice, so both name the one address. These are
// settings of the build: a build for another maker passes its own values as compile
// definitions of the same names.

#ifndef VK_FAQ_CONTACT_EMAIL
#define VK_FAQ_CONTACT_EMAIL "help@volleykelm.example"
#endif
// Written as people dial it; links use its digits only.
#ifndef VK_FAQ_CHAT_PHONE
#define VK_FAQ_CHAT_PHONE "+39 347 555 0192"
#endif
#ifndef VK_FAQ_CHAT_HOST
#define VK_FAQ_CHAT_HOST "wa.me"
#endif
// With its leading at sign, as the page shows it.
#ifndef VK_FAQ_PROFILE_HANDLE
#define VK_FAQ_PROFILE_HANDLE "@volleykelm.app"
#endif
#ifndef VK_FAQ_PROFILE_HOST
#define VK_FAQ_PROFILE_HOST "www.instagram.com"
#endif

struct FaqContactSettings {
    static constexpr const char* email = VK_FAQ_CONTACT_EMAIL;
    static constexpr const char* chatPhone = VK_FAQ_CHAT_PHONE;
    static constexpr const char* chatHost = VK_FAQ_CHAT_HOST;
    static constexpr const char* profileHandle = VK_FAQ_PROFILE_HANDLE;
    static constexpr const char* profileHost = VK_FAQ_PROFILE_HOST;
};
