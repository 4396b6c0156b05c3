#include "LedgerFixture.h"
#include "base/Settings.h"

#include <sys/stat.h>

namespace {

TEST(LedgerPlace, IsAFileOrAServer) {
    EXPECT_EQ(ParseLedgerPlace({}).Path, StateFolder() + "ledger.sqlite");
    EXPECT_EQ(ParseLedgerPlace("/srv/l.sqlite").Name(), "/srv/l.sqlite");
    EXPECT_NE(RaisedBy([] { (void)ParseLedgerPlace("mysql://x"); }), "");
    EXPECT_EQ(ParseLedgerPlace("postgresql://").Name(), "postgresql:///");
    EXPECT_EQ(ParseLedgerPlace("postgres://%2Frun%2Fpg/m%20n").Name(), "postgresql:///run/pg/m n");
    const TLedgerPlace place =
        ParseLedgerPlace("postgresql://me:p:w%40@a:1,[::1]:2/m?sslmode=require&passfile=%2Fx");
    EXPECT_EQ(place.Name(), "postgresql://a,::1/m");
    EXPECT_EQ(place.User, "me");
    EXPECT_EQ(place.Password, "p:w@");
    EXPECT_EQ(place.Options,
              (QMap<string, string>{{"port", "1,2"}, {"sslmode", "require"}, {"passfile", "/x"}}));

    NeedApplication();
    TLedgerConnection ledger(ParseLedgerPlace("postgresql://me:secret@127.0.0.1:1/none"));
    const string message = RaisedBy([&] { (void)THistory(ledger).Totals(); });
    EXPECT_TRUE(message.contains("127.0.0.1") && !message.contains("secret")) << message.toStdString();
}

TEST(LedgerPlace, TheFileIsForItsUserAlone) {
    NeedApplication();
    const TWorkspace space;
    QDir().mkpath(StateFolder()); // others may have made it
    for (const string& setting : {string(), space.Path("new/folder/l.sqlite")}) {
        TLedgerConnection ledger(ParseLedgerPlace(setting));
        (void)THistory(ledger).Totals();
        const string path = ledger.Place().Path;
        for (const auto& [name, mode] : {std::pair(QFileInfo(path).path(), 0700), std::pair(path, 0600),
                                         std::pair(path + "-wal", 0600)}) {
            struct stat info {};
            EXPECT_EQ(::stat(name.toUtf8().constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, mode_t(mode)) << name.toStdString();
        }
    }
}

TEST(StoredTexts, ArePlainWhereTheyCanBe) {
    EXPECT_EQ(StoredText(QByteArray("it's \\ plain \xC3\xA4")), QString::fromUtf8("it's \\ plain \xC3\xA4"));
    EXPECT_EQ(StoredText(QByteArray("a\0\xFF", 3)), QString::fromUtf8("a\xE2\x90\x9B"
                                                                      "00\xE2\x90\x9B"
                                                                      "FF"));
    EXPECT_EQ(TextOfStored(StoredText(QString(QChar(0x241B)))), QString(QChar(0x241B)));
}

} // namespace
