// The shared window-tree questions over a connection of the test's own, on
// the private X server: the windows here are made with whatever WM_CLASS a
// program out there might set, well-formed or not.
#include "x11/x11.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <vector>

#include "shell_x11/x_server.h"

namespace vantrel {
namespace {

using testing::XServer;

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    connection_ = xcb_connect(XServer::display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  void TearDown() override {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  // A 30x20 window at (5, 7) in `parent`, with WM_CLASS of `type` set to
  // `value` when one is given.
  xcb_window_t Make(xcb_window_t parent,
                    std::optional<std::string> value = std::nullopt,
                    xcb_atom_t type = XCB_ATOM_STRING) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent, 5, 7,
                      30, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    if (value) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                          XCB_ATOM_WM_CLASS, type, 8,
                          static_cast<uint32_t>(value->size()), value->data());
    }
    return window;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

TEST_F(X11Test, WindowClassIsTheSecondWordOfWmClass) {
  const xcb_window_t client = Make(root_, std::string("inst\0Cls\0", 9));
  EXPECT_EQ(x11::WindowClass(connection_, client), "Cls");
  // Without the closing NUL the class runs to the end.
  const xcb_window_t open = Make(root_, std::string("inst\0Cls", 8));
  EXPECT_EQ(x11::WindowClass(connection_, open), "Cls");
}

TEST_F(X11Test, WindowClassIsEmptyButPresentWhenMalformed) {
  // A client window all the same: a search does not look inside it.
  EXPECT_EQ(x11::WindowClass(connection_, Make(root_, std::string())), "");
  EXPECT_EQ(x11::WindowClass(connection_, Make(root_, std::string("abcd"))),
            "");
  EXPECT_EQ(
      x11::WindowClass(connection_, Make(root_, std::string("inst\0", 5))), "");
  const xcb_window_t utf8 = Make(root_, std::string("inst\0Cls\0", 9),
                                 x11::Atom(connection_, "UTF8_STRING"));
  EXPECT_EQ(x11::WindowClass(connection_, utf8), "");
}

TEST_F(X11Test, WindowClassIsMissingWithoutWmClassOrWindow) {
  const xcb_window_t frame = Make(root_);
  EXPECT_EQ(x11::WindowClass(connection_, frame), std::nullopt);
  xcb_destroy_window(connection_, frame);
  EXPECT_EQ(x11::WindowClass(connection_, frame), std::nullopt);
}

TEST_F(X11Test, ChildrenComeBottomFirstAndGeometryInTheParent) {
  const xcb_window_t parent = Make(root_);
  const xcb_window_t bottom = Make(parent);
  const xcb_window_t top = Make(parent);
  EXPECT_EQ(x11::Children(connection_, parent),
            (std::vector<xcb_window_t>{bottom, top}));
  const std::optional<xcb_rectangle_t> place = x11::Geometry(connection_, top);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 5);
  EXPECT_EQ(place->y, 7);
  EXPECT_EQ(place->width, 30);
  EXPECT_EQ(place->height, 20);
  xcb_destroy_window(connection_, parent);
  EXPECT_TRUE(x11::Children(connection_, parent).empty());
  EXPECT_EQ(x11::Geometry(connection_, top), std::nullopt);
}

TEST_F(X11Test, FindClientWindowTakesTheTopmostAndSkipsMalformedClients) {
  const std::string value("x\0Twin\0", 7);
  const xcb_window_t frame = Make(root_);
  const xcb_window_t lower = Make(frame, value);
  const xcb_window_t upper = Make(root_, value);
  EXPECT_EQ(x11::FindClientWindow(connection_, "Twin"), upper);
  xcb_destroy_window(connection_, upper);
  EXPECT_EQ(x11::FindClientWindow(connection_, "Twin"), lower);
  EXPECT_EQ(x11::FindClientWindow(connection_, "twin"), 0u);
  // A window of an odd WM_CLASS type is a client: nothing under it is found.
  const xcb_window_t odd = Make(root_, std::string("y\0Odd\0", 6),
                                x11::Atom(connection_, "UTF8_STRING"));
  Make(odd, std::string("z\0Hidden\0", 9));
  EXPECT_EQ(x11::FindClientWindow(connection_, "Hidden"), 0u);
}

}  // namespace
}  // namespace vantrel
