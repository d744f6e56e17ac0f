/*
 * Builds the test skin as an in-memory zip. It holds global.xml with a font, colours and a button
 * class, a 400 x 200 window layout, two 4 x 4 solid PNGs for the progress bar, and string files
 * for two languages. StartTestToolkit opens that archive and starts the toolkit with default
 * options. TestWindow binds both buttons' handlers in InitWindow and records clicks, app messages
 * and closes in a Counters struct that the test owns.
 */
#include "tests/toolkit/test_skin.h"

#include "platform/graphics/drawing.h"
#include "platform/window/message_loop.h"
#include "tests/support/temp_folder.h"
#include "toolkit/button.h"
#include "toolkit/skin_archive.h"
#include "toolkit/toolkit.h"

namespace zel::ui {

namespace {

// Fills a 4 x 4 cairo bitmap with the colour and PNG-encodes it through cairo's stream writer.
// Each chunk is appended to a string.
std::string SolidPng(uint32_t argb) {
  SurfacePtr bitmap = CreateBitmap(4, 4);
  ContextPtr context(cairo_create(bitmap.get()));
  Clear(context.get(), Color::FromArgb(argb));
  std::string bytes;
  cairo_surface_write_to_png_stream(
      bitmap.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        // The closure is the std::string passed as the last argument.
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// btn_normal_gray has six digits, so it gets alpha FF and matches kLaterColor 0xFFE5E5E5.
constexpr char kGlobal[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Global>
  <Font id="system_14" name="WenQuanYi Micro Hei" size="14" bold="false"/>
  <TextColor name="red" value="#FFFF0000"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="btn_normal_gray" value="#E5E5E5"/>
  <TextColor name="btn_hot_gray" value="#FFC8C8C8"/>
  <TextColor name="btn_hot_red" value="#FFB00000"/>
  <Class name="btn_wnd_min" width="30" height="30" valign="center" text="-" align="center"
         normalcolor="#FF808080" hotcolor="#FF606060" normaltextcolor="#FFFFFFFF"/>
</Global>
)";

// The rectangles in test_skin.h follow from this layout. The label starts at header 40 + padding
// 10 = 50, and the bar at 50 + 30 + 10 = 90. The buttons start at 110, and "btn_upgrade" at x = 10
// + 80 + 20 = 110.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,200" caption="0,0,0,40">
  <VBox bkcolor="#FFFFFFFF">
    <HBox height="40" bkcolor="#FF2040A0">
      <Control/>
      <Button class="btn_wnd_min" name="minbtn"/>
    </HBox>
    <TabBox name="tab_switch">
      <VBox padding="10,10,10,10" childmargin="10">
        <Label name="value" height="30" text="正在下载文件，已下载：0%" font="system_14" normaltextcolor="black"/>
        <Progress name="process" width="200" height="10" bkimage="images/bg.png" progressimage="images/fg.png"
                  stretchfgimage="true" value="0" mouse="false"/>
        <HBox height="30" childmargin="20">
          <Button name="btn_later" width="80" textid="STRID_LATER" align="center" font="system_14"
                  normaltextcolor="red" normalcolor="btn_normal_gray" hotcolor="btn_hot_gray"/>
          <Button name="btn_upgrade" width="80" text="立即升级" align="center" font="system_14"
                  normaltextcolor="#FFFFFFFF" normalcolor="red" hotcolor="btn_hot_red"/>
          <Control/>
        </HBox>
        <Control/>
      </VBox>
      <VBox bkcolor="#FF00FF00">
        <Unknown name="skipped"><Label name="inside_unknown"/></Unknown>
      </VBox>
    </TabBox>
  </VBox>
</Window>
)";

}  // namespace

// Writes the entries with WriteZip into a temp folder and returns the file's bytes.
std::string ZipBytes(const std::vector<ZipEntry>& entries) {
  TempFolder folder;
  WriteZip((folder.path() / "skin.zip").string(), entries);
  return folder.Read("skin.zip");
}

std::string MakeTestSkin() {
  return ZipBytes({
      {"resources/themes/default/global.xml", kGlobal},
      {"resources/themes/default/Test/Test.xml", kLayout},
      {"resources/themes/default/Test/images/bg.png", SolidPng(kTrackColor)},
      {"resources/themes/default/Test/images/fg.png", SolidPng(kFillColor)},
      {"resources/lang/zh_CN/gdstrings.ini", "[strings]\nSTRID_LATER=稍后升级\n"},
      {"resources/lang/en_US/gdstrings.ini", "[strings]\nSTRID_LATER=Later\n"},
  });
}

bool StartTestToolkit() {
  std::string skin = MakeTestSkin();
  // Startup runs only when the archive opened.
  return OpenSkinArchive(skin.data(), skin.size(), "") && Startup(StartupOptions{});
}

void TestWindow::InitWindow() {
  auto* upgrade = dynamic_cast<Button*>(FindControl(L"btn_upgrade"));
  // The handler is bound weakly, so it does nothing once this window object is gone.
  upgrade->AttachClick(ToWeakCallback([this](Control*) {
    ++counters_->upgrade_clicks;
    return true;
  }));
  auto* later = dynamic_cast<Button*>(FindControl(L"btn_later"));
  later->AttachClick(ToWeakCallback([this](Control*) {
    // Close(1) passes code 1 on to OnClose.
    Close(1);
    return true;
  }));
}

LResult TestWindow::HandleMessage(uint32_t message, WParam wparam, LParam lparam, bool& handled) {
  // WM_APP + 1 is taken here before WindowBase sees it; it returns 7.
  if (message == WM_APP + 1) {
    ++counters_->app_messages;
    handled = true;
    return 7;
  }
  return WindowBase::HandleMessage(message, wparam, lparam, handled);
}

void TestWindow::OnClose(int close_code) {
  ++counters_->closes;
  counters_->last_close_code = close_code;
  // Quitting with 0 ends the loop thread's message loop, which is why Join returns 0 in the tests.
  PostQuitMessage(0);
}

}  // namespace zel::ui
