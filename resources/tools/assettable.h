#pragma once

// The compiled-in pictures of the three programs, drawn by assetgen. This table is the only list
// of them: resources/CMakeLists.txt reads its entry lines (one entry per line, the file first and
// the programs last) to know the generated files, and the resource tests walk it.
//
// file: the path below the resource root ("images/<name>" or "no-image.png"); Velanto holds its
// pictures one folder deeper, under "/images/images/", which the build adds as a prefix.
// Sizes are the ones the forms and painters expect where the programs rely on them.

namespace assets {

// Which program's resources hold the picture: the designer, Dokari, Velanto.
enum Program : unsigned { P = 1u, D = 2u, V = 4u };

// The tile behind the glyph.
enum class Tone { Dark, Mid, Accent, Light, Clear, Red, Orange };

enum class Glyph {
    None,
    ArrowLeft, ArrowRight, Plus, Trash, ZoomIn, ZoomOut, Play, Pause, Cross, Check, Info, Warning,
    Disk, Folder, Page, Picture, Text, Swatch, RotateLeft, RotateRight, Print, Refresh, Eye, Crop,
    Straighten, Book, Calendar, Card, Shirt, Magic, Tray, Envelope,
    // textures and decorations
    Fold, ShadowBottom, ShadowRight, ShadowLeft, ShadowCornerRight, ShadowCornerLeft, Grid, Bleed,
    GradientLeft, GradientRight, Dot, UsedBand, Badge, BranchLine, BranchEnd, BranchClosed,
    BranchOpen, Splash, Logo, Banner, Panel, Heading
};

// Rows fill these fields by position, so the declaration order is part of the table's format.
// Width and height have the same type, and swapping them compiles without complaint. A field added
// in the middle shifts the later values in each row, and one added at the end would take the place
// where the build expects the programs.
struct Asset {
    // Identifies the row: labels and glyphs repeat, paths do not. Qt resource paths are
    // case-sensitive, so images/Delete.png and images/delete.png are different names. Startup
    // opens the row images/logo.png as :/images/images/logo.png, with Velanto's extra folder in
    // front. After a rename the places that load the picture must change too, since a missing
    // resource gives an empty picture and no build error.
    const char* file;
    // In pixels, from 8 for the side bleed marks to 650 for the large help pages. The rows all
    // stay above zero, though a plain int does not enforce that. A picture and its hover or
    // pressed twin have the same size, such as 50 by 30 for images/auto.png and
    // images/autoSel.png; changing just one would make the picture change size when they are
    // swapped.
    int width;
    // In pixels, from 5 for images/pageBorderCenter.png to 400 for the splash screens. There is no
    // fixed ratio to the width: images/visto.png is 272 by 17 and images/helpMini01.png 196 by
    // 265, so a glyph scaled by the height alone would not fit the second.
    int height;
    // Tells twins apart: the hover or pressed row repeats the size, glyph and label of its plain
    // row and changes the tone to Accent. images/previewPlayOff.png is Dark and
    // images/previewPlayOn.png Accent, for example. The plain row need not be Dark, since
    // images/sliderPoint.png is Clear and images/nuevos_estilos.png is Mid.
    Tone tone;
    // None is a valid choice: images/ojosRojos.png combines it with an empty label, so code that
    // walks the table has to accept a row with neither glyph nor text. The same glyph returns at
    // very different sizes, such as Picture at 12 by 12 in images/pixZoomSmall.png and at 200 by
    // 120 in images/infoFotos.png.
    Glyph glyph;
    // An empty string means no text. No row holds a null pointer, and new rows should keep to that
    // so the label can be read without a check. The texts are plain ASCII, which reads the same in
    // Latin-1 and UTF-8; an accented letter would depend on how the source is encoded and how the
    // reader decodes it.
    const char* label;
    // A combination of Program bits, kept as unsigned because P | D gives an integer and not a
    // Program. Test it with & and not with ==: images/logo.png has 1 + 2 + 4 = 7, and 7 & V is 4,
    // so Velanto holds it. images/warning.png has 1 + 2 = 3, and 3 & V is 0, so Velanto does not.
    unsigned programs;
};

// clang-format off
inline constexpr Asset table[] = {
    // actions and menus
    {"images/Delete.png", 24, 24, Tone::Dark, Glyph::Trash, "", P},
    {"images/color.png", 24, 24, Tone::Dark, Glyph::Swatch, "", P},
    {"images/container.png", 24, 24, Tone::Dark, Glyph::Picture, "", P},
    {"images/image.png", 24, 24, Tone::Dark, Glyph::Picture, "", P},
    {"images/new.png", 24, 24, Tone::Dark, Glyph::Plus, "", P},
    {"images/pdf.png", 24, 24, Tone::Dark, Glyph::Page, "PDF", P},
    {"images/print.png", 24, 24, Tone::Dark, Glyph::Print, "", P},
    {"images/refresh.png", 24, 24, Tone::Dark, Glyph::Refresh, "", P},
    {"images/rotateL.png", 24, 24, Tone::Dark, Glyph::RotateLeft, "", P},
    {"images/rotateR.png", 24, 24, Tone::Dark, Glyph::RotateRight, "", P},
    {"images/text.png", 24, 24, Tone::Dark, Glyph::Text, "", P},
    {"images/zoomIn.png", 24, 24, Tone::Dark, Glyph::ZoomIn, "", P},
    {"images/zoomOut.png", 24, 24, Tone::Dark, Glyph::ZoomOut, "", P},
    // picture buttons and their hover twins
    {"images/anadir_foto.png", 37, 30, Tone::Dark, Glyph::Plus, "", P},
    {"images/anadir_fotoSel.png", 37, 30, Tone::Accent, Glyph::Plus, "", P},
    {"images/auto.png", 50, 30, Tone::Dark, Glyph::Magic, "", P},
    {"images/autoSel.png", 50, 30, Tone::Accent, Glyph::Magic, "", P},
    {"images/auto_zoom.png", 37, 30, Tone::Dark, Glyph::ZoomIn, "", P},
    {"images/auto_zoomSel.png", 37, 30, Tone::Accent, Glyph::ZoomIn, "", P},
    {"images/borrar_pagina.png", 37, 30, Tone::Dark, Glyph::Trash, "", P},
    {"images/borrar_paginaSel.png", 37, 30, Tone::Accent, Glyph::Trash, "", P},
    {"images/editar_foto.png", 65, 30, Tone::Dark, Glyph::Crop, "", P},
    {"images/editar_fotoSel.png", 65, 30, Tone::Accent, Glyph::Crop, "", P},
    {"images/mis_documentos.png", 83, 30, Tone::Dark, Glyph::Folder, "Mis fotos", P},
    {"images/mis_documentosSel.png", 83, 30, Tone::Accent, Glyph::Folder, "Mis fotos", P},
    {"images/mi_pc.png", 83, 30, Tone::Dark, Glyph::Disk, "Mi PC", P},
    {"images/mi_pcSel.png", 83, 30, Tone::Accent, Glyph::Disk, "Mi PC", P},
    {"images/newPage.png", 37, 30, Tone::Dark, Glyph::Page, "", P},
    {"images/newPageSel.png", 37, 30, Tone::Accent, Glyph::Page, "", P},
    {"images/newTemplate.png", 37, 30, Tone::Dark, Glyph::Plus, "", P},
    {"images/newTemplateSel.png", 37, 30, Tone::Accent, Glyph::Plus, "", P},
    {"images/next.png", 139, 28, Tone::Dark, Glyph::ArrowRight, "", P},
    {"images/nextSel.png", 139, 28, Tone::Accent, Glyph::ArrowRight, "", P},
    {"images/open.png", 37, 30, Tone::Dark, Glyph::Folder, "", P},
    {"images/openSel.png", 37, 30, Tone::Accent, Glyph::Folder, "", P},
    {"images/preview.png", 37, 30, Tone::Dark, Glyph::Play, "", P},
    {"images/previewSel.png", 37, 30, Tone::Accent, Glyph::Play, "", P},
    {"images/previous.png", 139, 28, Tone::Dark, Glyph::ArrowLeft, "", P},
    {"images/previousSel.png", 139, 28, Tone::Accent, Glyph::ArrowLeft, "", P},
    {"images/rotateLCrop.png", 37, 30, Tone::Dark, Glyph::RotateLeft, "", P},
    {"images/rotateLCropSel.png", 37, 30, Tone::Accent, Glyph::RotateLeft, "", P},
    {"images/rotateRCrop.png", 37, 30, Tone::Dark, Glyph::RotateRight, "", P},
    {"images/rotateRCropSel.png", 37, 30, Tone::Accent, Glyph::RotateRight, "", P},
    {"images/save.png", 39, 30, Tone::Dark, Glyph::Disk, "", P},
    {"images/saveSel.png", 39, 30, Tone::Accent, Glyph::Disk, "", P},
    {"images/seleccionar_todo.png", 80, 30, Tone::Dark, Glyph::Check, "Todas", P},
    {"images/seleccionar_todoSel.png", 80, 30, Tone::Accent, Glyph::Check, "Todas", P},
    {"images/haciadelante_normal.png", 37, 31, Tone::Dark, Glyph::ArrowRight, "", P},
    {"images/haciadelante_hover.png", 37, 31, Tone::Accent, Glyph::ArrowRight, "", P},
    {"images/haciadetras_normal.png", 37, 31, Tone::Dark, Glyph::ArrowLeft, "", P},
    {"images/haciadetras_hover.png", 37, 31, Tone::Accent, Glyph::ArrowLeft, "", P},
    {"images/nuevos_estilos.png", 210, 40, Tone::Mid, Glyph::Plus, "Nuevos estilos", P},
    {"images/nuevos_estilos_hover.png", 210, 40, Tone::Accent, Glyph::Plus, "Nuevos estilos", P},
    // photo editor tools and slider handles
    {"images/cutCrop.png", 42, 42, Tone::Dark, Glyph::Crop, "", P},
    {"images/enderezar.png", 42, 42, Tone::Dark, Glyph::Straighten, "", P},
    {"images/redCrop.png", 42, 42, Tone::Dark, Glyph::Eye, "", P},
    {"images/cropSepia.png", 42, 42, Tone::Dark, Glyph::Picture, "S", P},
    {"images/cropBN.png", 42, 42, Tone::Dark, Glyph::Picture, "BN", P},
    {"images/sliderPoint.png", 14, 14, Tone::Clear, Glyph::Dot, "", P},
    {"images/sliderPointSel.png", 14, 14, Tone::Accent, Glyph::Dot, "", P},
    {"images/pixZoomBig.png", 18, 18, Tone::Dark, Glyph::Picture, "", P},
    {"images/pixZoomSmall.png", 12, 12, Tone::Dark, Glyph::Picture, "", P},
    // slide show buttons: the plain picture and the pressed one
    {"images/BackButtonPreview.png", 196, 41, Tone::Mid, Glyph::Panel, "", P},
    {"images/ojosRojos.png", 28, 17, Tone::Dark, Glyph::None, "", P},
    {"images/previewPlayOff.png", 24, 13, Tone::Dark, Glyph::Play, "", P},
    {"images/previewPlayOn.png", 24, 13, Tone::Accent, Glyph::Play, "", P},
    {"images/previewPause.png", 24, 13, Tone::Dark, Glyph::Pause, "", P},
    {"images/previewPauseOn.png", 24, 13, Tone::Accent, Glyph::Pause, "", P},
    {"images/previewPrevious.png", 24, 13, Tone::Dark, Glyph::ArrowLeft, "", P},
    {"images/previewPreviousOn.png", 24, 13, Tone::Accent, Glyph::ArrowLeft, "", P},
    {"images/previewNext.png", 24, 13, Tone::Dark, Glyph::ArrowRight, "", P},
    {"images/previewNextOn.png", 24, 13, Tone::Accent, Glyph::ArrowRight, "", P},
    {"images/previewExit.png", 24, 13, Tone::Dark, Glyph::Cross, "", P},
    {"images/previewExitOn.png", 24, 13, Tone::Accent, Glyph::Cross, "", P},
    // page decorations; the shadow and fold sizes are part of the page's look
    {"images/pageBorderCenter.png", 114, 5, Tone::Clear, Glyph::Fold, "", P},
    {"images/portadaCenter.png", 67, 7, Tone::Clear, Glyph::Fold, "", P},
    {"images/point.png", 105, 105, Tone::Clear, Glyph::Grid, "", P},
    {"images/sangradoT.png", 10, 8, Tone::Clear, Glyph::Bleed, "", P},
    {"images/sangradoD.png", 10, 8, Tone::Clear, Glyph::Bleed, "", P},
    {"images/sangradoL.png", 8, 10, Tone::Clear, Glyph::Bleed, "", P},
    {"images/sangradoR.png", 8, 10, Tone::Clear, Glyph::Bleed, "", P},
    {"images/pageBorderBottom.png", 18, 16, Tone::Clear, Glyph::ShadowBottom, "", P},
    {"images/pageBorderRight.png", 18, 17, Tone::Clear, Glyph::ShadowRight, "", P},
    {"images/pageBorderLeft.png", 17, 17, Tone::Clear, Glyph::ShadowLeft, "", P},
    {"images/pageBorderRightBottom.png", 18, 16, Tone::Clear, Glyph::ShadowCornerRight, "", P},
    {"images/pageBorderLeftBottom.png", 17, 16, Tone::Clear, Glyph::ShadowCornerLeft, "", P},
    // boxes and galleries
    {"no-image.png", 100, 100, Tone::Light, Glyph::Picture, "", P},
    {"images/logoCont.png", 60, 40, Tone::Clear, Glyph::Picture, "", P},
    {"images/newImage.png", 128, 128, Tone::Mid, Glyph::Picture, "", P},
    {"images/qualityLow.png", 20, 20, Tone::Red, Glyph::Badge, "", P},
    {"images/qualityMedium.png", 20, 20, Tone::Orange, Glyph::Badge, "", P},
    {"images/visto.png", 272, 17, Tone::Clear, Glyph::UsedBand, "", P},
    {"images/infoFotos.png", 200, 120, Tone::Clear, Glyph::Picture, "Arrastra tus fotos", P},
    {"images/infoFondos.png", 200, 120, Tone::Clear, Glyph::Picture, "Fondos", P},
    {"images/infoPlantillas.png", 200, 120, Tone::Clear, Glyph::Page, "Plantillas", P},
    {"images/trash.png", 64, 64, Tone::Clear, Glyph::Trash, "", P},
    {"images/gradiente_izq.png", 139, 40, Tone::Clear, Glyph::GradientLeft, "", P},
    {"images/gradiente_der.png", 139, 40, Tone::Clear, Glyph::GradientRight, "", P},
    {"images/vline.png", 10, 16, Tone::Clear, Glyph::BranchLine, "", P},
    {"images/branchEnd.png", 10, 16, Tone::Clear, Glyph::BranchEnd, "", P},
    {"images/branchClosed.png", 10, 16, Tone::Clear, Glyph::BranchClosed, "", P},
    {"images/branchOpen.png", 10, 16, Tone::Clear, Glyph::BranchOpen, "", P},
    // product types of the wizard
    {"images/album.png", 64, 64, Tone::Dark, Glyph::Book, "", P},
    {"images/lienzo.png", 64, 64, Tone::Dark, Glyph::Picture, "", P},
    {"images/tarjeta.png", 64, 64, Tone::Dark, Glyph::Card, "", P},
    {"images/calendario.png", 64, 64, Tone::Dark, Glyph::Calendar, "", P},
    {"images/camiseta.png", 64, 64, Tone::Dark, Glyph::Shirt, "", P},
    // splash screens, headers and logos
    {"images/welcomeBackground.png", 600, 400, Tone::Dark, Glyph::Splash, "Pelmora", P},
    {"images/splashLoadAlbum.png", 600, 400, Tone::Dark, Glyph::Splash, "Cargando", P},
    {"images/splashAutocomponer.png", 600, 400, Tone::Dark, Glyph::Splash, "Autocomponer", P},
    {"images/splashCopiando.png", 600, 400, Tone::Dark, Glyph::Splash, "Copiando", P},
    // the wizard's header, as wide as the wizard: its heading stands in the place the form keeps
    // for btnNewStyles (top left), clear of the logo frame pmxVersion (top right)
    {"images/newBack.png", 800, 60, Tone::Clear, Glyph::Heading, "Nuevo proyecto", P},
    {"images/cabecera_enviaramigo.png", 448, 120, Tone::Dark, Glyph::Envelope, "Enviar a un amigo", P},
    {"images/enviandoAlbum.png", 600, 105, Tone::Dark, Glyph::Banner, "Enviando album", D},
    {"images/Installer.png", 180, 300, Tone::Mid, Glyph::Splash, "Pelmora", V},
    {"images/pmxLogo.png", 120, 35, Tone::Clear, Glyph::Logo, "Pelmora", P},
    {"images/pmxLogoBig.png", 200, 50, Tone::Clear, Glyph::Logo, "Pelmora", P},
    {"images/pmxLogoTestBig.png", 200, 50, Tone::Clear, Glyph::Logo, "Pelmora TEST", P},
    {"images/stickie_logo.png", 105, 31, Tone::Mid, Glyph::Logo, "Pelmora", P},
    {"images/logo.png", 32, 32, Tone::Accent, Glyph::Book, "", P | D | V},
    // message box pictures and tray icons
    {"images/info.png", 48, 48, Tone::Clear, Glyph::Info, "", P | D | V},
    {"images/ok.png", 48, 48, Tone::Clear, Glyph::Check, "", P | D | V},
    {"images/warning.png", 48, 48, Tone::Clear, Glyph::Warning, "", P | D},
    {"images/trayicon_normal.png", 32, 32, Tone::Dark, Glyph::Tray, "", P | D | V},
    {"images/trayicon_empaquetando.png", 32, 32, Tone::Orange, Glyph::Tray, "", P},
    {"images/trayvicon_enviando.png", 32, 32, Tone::Accent, Glyph::Tray, "", D},
    // help pages of the tip window and the wizard's start-up tips
    {"images/helpModal01.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 1", P},
    {"images/helpModal02.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 2", P},
    {"images/helpModal03.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 3", P},
    {"images/helpModal04.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 4", P},
    {"images/helpModal05.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 5", P},
    {"images/helpModal06.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 6", P},
    {"images/helpModal07.png", 650, 330, Tone::Mid, Glyph::Splash, "Consejo 7", P},
    {"images/helpMini01.png", 196, 265, Tone::Mid, Glyph::Splash, "Consejo 1", P},
    {"images/helpMini02.png", 196, 265, Tone::Mid, Glyph::Splash, "Consejo 2", P},
    {"images/helpMini03.png", 196, 265, Tone::Mid, Glyph::Splash, "Consejo 3", P},
    {"images/helpMini04.png", 196, 265, Tone::Mid, Glyph::Splash, "Consejo 4", P},
    {"images/helpMini05.png", 196, 265, Tone::Mid, Glyph::Splash, "Consejo 5", P},
};
// clang-format on

// Pictures the designer names but deliberately does not hold: the centre bleed texture loads as
// an empty picture, and the painters rely on that.
inline constexpr const char* absent[] = {
    "images/sangradoC.png",
};

}  // namespace assets
