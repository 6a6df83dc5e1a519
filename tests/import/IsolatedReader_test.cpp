#include "import/IsolatedReader.h"

#include "engine/EngineError.h"
#include "import/ReaderErrors.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qb {
namespace {

const QString kPath = QStringLiteral("/data/people.mdb");

// The number and description of the EngineError reading all frames throws,
// or number 0 with the frames read.
std::pair<int, QString> readAll(IsolatedReader& reader,
                                std::vector<QStringList>* frames = nullptr) {
    try {
        QStringList texts;
        while (reader.next(texts))
            if (frames)
                frames->push_back(texts);
        return {0, {}};
    } catch (const EngineError& e) {
        return {e.number(), e.description()};
    }
}

TEST(IsolatedReaderTest, FramesArriveWholeAndInOrder) {
    const QString big(300000, QLatin1Char('x'));
    IsolatedReader reader(kPath, [&](FrameWriter& out) {
        out.write({"Name", "Notes"});
        for (int i = 0; i < 2000; ++i)
            out.write(
                {QStringLiteral("Smith %1").arg(i), i == 1000 ? big : QString::fromUtf8("Müller")});
        out.write({});
        out.write({""});
    });
    std::vector<QStringList> frames;
    EXPECT_EQ(readAll(reader, &frames).first, 0);
    ASSERT_EQ(frames.size(), 2003u);
    EXPECT_EQ(frames[0], (QStringList{"Name", "Notes"}));
    EXPECT_EQ(frames[1001], (QStringList{"Smith 1000", big}));
    EXPECT_EQ(frames[2000], (QStringList{"Smith 1999", QString::fromUtf8("Müller")}));
    EXPECT_EQ(frames[2001], QStringList{});
    EXPECT_EQ(frames[2002], QStringList{""});
    QStringList after;
    EXPECT_FALSE(reader.next(after));
}

TEST(IsolatedReaderTest, AnErrorInTheChildArrivesAsItsEngineError) {
    IsolatedReader reader(kPath, [](FrameWriter& out) {
        out.write({"a row"});
        throw readerCannotOpen(kPath, QStringLiteral("its memo file is missing"));
    });
    std::vector<QStringList> frames;
    const auto [number, description] = readAll(reader, &frames);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(number, err::CannotOpen);
    EXPECT_EQ(description, readerCannotOpen(kPath, "its memo file is missing").description());
}

// What a damaged file can make a C library do: the child dies or hangs; this
// process gets an error naming the file and goes on.
TEST(IsolatedReaderTest, ACrashOrAHangOfTheChildBecomesAnError) {
    const std::pair<const char*, IsolatedReader::Work> failures[] = {
        {"abort", [](FrameWriter&) { std::abort(); }},
        {"segmentation fault",
         [](FrameWriter& out) {
             out.write({"first"});
             std::raise(SIGSEGV);
         }},
        {"exit without an end", [](FrameWriter&) { _exit(0); }},
        {"hang",
         [](FrameWriter&) {
             for (;;)
                 ::pause();
         }},
    };
    for (const auto& [what, work] : failures) {
        IsolatedReader reader(kPath, work, 300);
        const auto [number, description] = readAll(reader);
        EXPECT_EQ(number, err::UnrecognizedFormat) << what;
        EXPECT_TRUE(description.contains(QStringLiteral("people.mdb"))) << what;
    }
}

TEST(IsolatedReaderTest, StoppingEarlyEndsTheChild) {
    // A child with far more to send than the pipe holds: leaving the reader
    // must not wait for it to finish.
    auto reader = std::make_unique<IsolatedReader>(kPath, [](FrameWriter& out) {
        for (;;)
            out.write({QString(1000, QLatin1Char('y'))});
    });
    QStringList texts;
    ASSERT_TRUE(reader->next(texts));
    reader.reset(); // kills and reaps the child; a hang here fails the test by its timeout
}

} // namespace
} // namespace qb
