#pragma once

#include "support/loopback/LoopbackServer.h"

#include "foundation/Value.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The fake Facebook service (fake_facebook.py) on a loopback port, over
// HTTPS with the test CA's "facebook" leaf, certificate checks on. While the
// object lives:
// - the settings file trusts the test CA (`network_ca_file`) and names the
//   fake for every `facebook_*` setting: the Graph, REST and picture hosts
//   by name with the port; the web host as 127.0.0.1:<port> and the login
//   host as 127.0.0.1, since WebKit resolves names itself and its cookies
//   are then the address's; the content network's suffixes ".cdn-a.test"
//   and ".cdn-b.test";
// - net::URLConnection resolves the fake's names, and only those, to
//   127.0.0.1 (numeric addresses pass; any other name fails as unknown, so
//   nothing leaves the machine) and uses no proxy.
// Stopping (the object going) ends the process by its id and restores the
// settings file, the system's resolver and proxies.
class FacebookFakeService {
public:
    static constexpr const char* kAppID = "350685531728";
    static constexpr const char* kGraphName = "graph.fb.test";
    static constexpr const char* kRESTName = "api.fb.test";
    // The content network: pictures, and the object the Graph host redirects to.
    static constexpr const char* kPictureCDNName = "img.cdn-a.test";
    static constexpr const char* kObjectCDNName = "x.cdn-a.test";
    // Ends in a content-network name without being in that network.
    static constexpr const char* kLookalikeName = "x.cdn-a.test.evil.test";
    static constexpr const char* kCDNSuffixes = ".cdn-a.test,.cdn-b.test";

    // Built-in routes.
    static constexpr const char* kPhotoPath = "/photo.jpg";  // picture CDN: the JPEG of photoJPEG()
    // Picture CDN: held until released (the hold is its script's, which script() replaces).
    static constexpr const char* kHeldPicturePath = "/held.png";
    static constexpr const char* kResetPicturePath = "/reset.png";      // picture CDN: reset halfway
    static constexpr const char* kMissingPicturePath = "/missing.png";  // picture CDN: 404 with an HTML page
    static constexpr const char* kCDNJSONPath = "/cdnjson";             // Graph: 302 to the object CDN's object
    static constexpr const char* kObjectPath = "/obj.json";             // object CDN and lookalike: text/javascript
    static constexpr const char* kObjectJSON = R"({"id": "cdn-object", "name": "Served by the content network"})";
    // A PNG made when asked, of that size and colour (0xRRGGBB), on the picture CDN.
    static std::string pngPath(int width, int height, uint32_t rgb);

    // The login dialog's pages, on the web host: the address, since WebKit
    // resolves names itself and a page's cookies are then the address's.
    static constexpr const char* kWebHostName = "127.0.0.1";
    // The login page: answers 400, naming the parameter, unless asked with
    // client_id = kAppID, type "user_agent", redirect_uri "fbconnect://success",
    // display "touch" and sdk "ios"; sets the cookie kLoginCookieName =
    // kLoginCookieValue and shows a form whose buttons "approve", "deny",
    // "cancel" and "error" (element ids too) submit to kLoginSubmitPath with
    // expires_in = kDialogExpiresIn, and a link "elsewhere" to 127.0.0.2.
    static constexpr const char* kLoginDialogPath = "/dialog/oauth";
    // ?decision=...[&expires_in=N]: 302 to "fbconnect://success#access_token=
    // <kDialogToken>[&expires_in=N]" (approve), "fbconnect://success?error=
    // access_denied" (deny), "fbconnect://cancel" (cancel), or
    // "fbconnect://cancel?error_code=190&error_msg=Session%20expired" (error).
    static constexpr const char* kLoginSubmitPath = "/login/submit";
    static constexpr const char* kDroppedDialogPath = "/dialog/dropped";  // closes the connection unanswered
    static constexpr const char* kDialogToken = "DIALOG-TOKEN-5";
    static constexpr int kDialogExpiresIn = 5183999;
    static constexpr const char* kLoginCookieName = "fake_login";
    static constexpr const char* kLoginCookieValue = "page-seen";
    // ---- Album photos, for the photo grid and browser.
    // The Graph host's "/<album id>/photos" lists an album's photos (any
    // query); each photo's "images" are the PNGs of kPhotoSizes on the picture
    // CDN, largest first, made when the service starts. A photo's PNGs show
    // its pattern: four quarters in its own colours.
    static constexpr const char* kPhotoAlbumID = "5101";      // kAlbumPhotoIDs, every size of each
    static constexpr const char* kEmptyAlbumID = "5102";      // no photos
    static constexpr const char* kOddPhotosAlbumID = "5103";  // kMissingFullSizePhotoID, then kBarePhotoID
    static constexpr const char* kFailingAlbumID = "5104";    // 500 with a Graph error
    static constexpr std::array<const char*, 3> kAlbumPhotoIDs = {"5201", "5202", "5203"};
    // Its largest file answers 404 with an HTML page; the others are served.
    static constexpr const char* kMissingFullSizePhotoID = "5204";
    static constexpr const char* kBarePhotoID = "5205";  // listed without "images"
    struct PhotoSize {
        int width, height;
    };
    static constexpr std::array<PhotoSize, 4> kPhotoSizes = {{{2048, 1536}, {720, 540}, {480, 360}, {130, 97}}};
    // A photo's pattern: the colours (0xRRGGBB) of its top left, top right,
    // bottom left and bottom right quarters (split at width / 2, height / 2,
    // rounded down).
    static std::array<uint32_t, 4> photoPattern(const std::string& photoID);
    // "/<album id>/photos" on the Graph host.
    static std::string albumPhotosPath(const std::string& albumID);
    // A photo's PNG of one size on the picture CDN (hits are counted per file).
    static std::string photoImagePath(const std::string& photoID, int width, int height);

    // ---- Friend pictures and albums, for the picker's lists (the Graph host
    // is also the picture host).
    // "/me/friends" lists these, in this order, for every valid token.
    static constexpr std::array<const char*, 3> kFriendIDs = {"200001", "200002", "200003"};
    static constexpr std::array<const char*, 3> kFriendNames = {"Alex Brook", "bo al-Amin", "Cy Dale"};
    // "/<user id>/picture?type=square": 302 to a 50 x 50 PNG; this friend's
    // answers 404 with an HTML page.
    static constexpr const char* kMissingPictureUserID = "200003";
    // "/<user id>/albums" lists kAlbumIDs with kAlbumNames; this user's
    // answers 500 with a Graph error.
    static constexpr const char* kFailingAlbumsUserID = "200009";
    static constexpr std::array<const char*, 4> kAlbumIDs = {"6101", "6102", "6103", "5101"};
    static constexpr std::array<const char*, 4> kAlbumNames = {"Wide cover", "Tall cover", "Square cover", "Photos"};
    // "/<album id>/picture?type=album&access_token=T": 400 (code 190) for a
    // missing or revoked T, else 302 to the cover: 200 x 100, 100 x 200 and
    // 120 x 120 PNGs striped red, green, blue across the longer side (50, 100
    // and 50 pixels), so that a centred aspect-fill crop is all green.
    static constexpr const char* kWideCoverAlbumID = "6101";
    static constexpr const char* kTallCoverAlbumID = "6102";
    static constexpr const char* kSquareCoverAlbumID = "6103";
    static std::string picturePath(const std::string& userID) { return "/" + userID + "/picture"; }
    // Picture CDN: where an album's picture redirects to.
    static std::string coverPath(const std::string& albumID) { return "/covers/" + albumID + ".png"; }
    static std::string albumsPath(const std::string& userID) { return "/" + userID + "/albums"; }

    // Starts the service; `extraSettings` ("key = value" lines) go into the
    // settings file after the fake's own.
    static std::unique_ptr<FacebookFakeService> start(const std::string& extraSettings = {});
    ~FacebookFakeService();
    FacebookFakeService(const FacebookFakeService&) = delete;
    FacebookFakeService& operator=(const FacebookFakeService&) = delete;

    int port() const { return port_; }
    // "<name>:<port>" and "https://<name>:<port><pathAndQuery>".
    std::string authority(const std::string& name) const;
    std::string url(const std::string& name, const std::string& pathAndQuery) const;
    // The bytes the JPEG route serves.
    static fnd::Data photoJPEG();

    // How a route answers instead of its own reply; what is unset keeps the
    // route's own (an empty 200 for a route that has none: any path can be
    // scripted into being).
    struct Reply {
        std::optional<int> status{};
        std::optional<std::string> contentType{};
        std::optional<std::string> body{};
        std::optional<std::string> redirect{};  // a Location; 302 unless `status` says otherwise
        std::optional<double> delaySeconds{};
        bool hold = false;                   // wait until releaseReplies()
        bool drop = false;                   // close the connection with no answer
        std::optional<size_t> cutAfter{};    // the header promises the body, this many bytes come, then a close
        std::optional<size_t> resetAfter{};  // the same, ended by a reset
        bool endless = false;                // a body without end
    };
    // Replaces the script of the route `name` + `path`; an empty Reply gives
    // the route its own reply back.
    void script(const std::string& name, const std::string& path, const Reply& reply) const;
    // Held replies of the route wait until released; releasing lets every
    // waiting reply go and holds no more.
    void holdReplies(const std::string& name, const std::string& path) const;
    void releaseReplies(const std::string& name, const std::string& path) const;
    // How many of the route's replies are waiting now.
    int heldReplies(const std::string& name, const std::string& path) const;

    // One request as the service saw it, logged before its answer started.
    struct Part {
        std::string name, filename, type;
        fnd::Data data;
    };
    struct Request {
        std::string method, host, authority, path;
        std::vector<std::pair<std::string, std::string>> query, form;  // decoded, in order
        std::map<std::string, std::string> headers;                    // names in lower case
        std::map<std::string, std::string> cookies;
        std::vector<Part> parts;
        fnd::Data body;
        std::string route;  // name and path
        int hit = 0;        // the route's requests so far, this one included
        int status = 0;     // the status answered or about to be (0: none)

        std::optional<std::string> header(const std::string& lowerCaseName) const;
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& name, const std::string& path) const;
    int hitCount(const std::string& name, const std::string& path) const;

    // --- Graph and REST: the service's users by token (see fake_facebook.py).
    // A token named nowhere is the default user's ("100001", "Test User").
    struct GraphUser {
        std::string id, name;
        std::vector<std::string> permissions{"installed", "basic_info"};
    };
    static constexpr const char* kDefaultUserID = "100001";
    void setGraphUser(const std::string& token, const GraphUser& user);
    // Calls with the token answer 400 with that code (190, 2500) from now on.
    void revokeToken(const std::string& token, int code = 190);
    // What auth.extendSSOAccessToken answers for the token, as a dictionary.
    void setExtensionReply(const std::string& token, const fnd::Value& reply);

    // The service's output, for failure messages.
    std::string log() const { return process_->log(); }

private:
    FacebookFakeService() = default;
    std::string routeFolder(const std::string& name, const std::string& path) const;

    int port_ = 0;
    std::string folder_;
    std::optional<std::string> previousSettings_;
    std::unique_ptr<ServerProcess> process_;
    fnd::Value graphTables_ = fnd::Value::dictionary();
    void setGraphTableEntry(const char* table, const std::string& token, fnd::Value value);
};

}  // namespace testing_support
