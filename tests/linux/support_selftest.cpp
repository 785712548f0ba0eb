// The server helpers really start their servers and clean up after themselves.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>

#include <cstdlib>

#include "support/jack_server.h"
#include "support/xvfb_server.h"

namespace orvella::test {

TEST(TestServers, XvfbServesItsDisplayAndStops) {
    pid_t pid = 0;
    {
        XvfbServer x;
        pid = x.pid();
        ASSERT_STREQ(std::getenv("DISPLAY"), x.display().c_str());
        ChildProcess probe({"xdpyinfo"}, {}, -1, true);
        // xdpyinfo exits 0 only when it reached the server.
        EXPECT_EQ(probe.wait_exit(), 0);
    }
    EXPECT_NE(kill(pid, 0), 0) << "Xvfb still running after the helper was destroyed";
}

TEST(TestServers, JackServerAcceptsClients) {
    JackServer server(48000, 256);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("selftest", JackNoStartServer, &status);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(jack_get_sample_rate(client), 48000u);
    jack_client_close(client);
}

}  // namespace orvella::test
