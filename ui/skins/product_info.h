// The product's fixed texts and addresses (shown in the about box, used by the
// help commands). The addresses lie under example.org, which belongs to nobody.
#pragma once

inline constexpr char kProductName[] = "Quellmark";
inline constexpr char kVersionText[] = "Version 1.1";
inline constexpr char kWebSiteUrl[] = "https://quellmark.example.org/";
inline constexpr char kSupportAddress[] = "support@quellmark.example.org";
inline constexpr char kHelpFileName[] = "readme.chm";
inline constexpr char kTutorialFileName[] = "quellmark.htm";
