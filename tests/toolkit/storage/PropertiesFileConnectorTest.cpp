/*
 * Loads small property files through a connector and compares the dictionary it holds afterwards
 * with an expected map. One test walks a table of texts that can be parsed, the other takes files
 * that cannot be used and expects an empty dictionary, not a null one. Both reuse one connector
 * for all their cases, so each load has to replace what the previous one left.
 */
#include "TempFolder.h"
#include "toolkit/KTPropertiesFileConnector.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Properties = KTPropertiesFileConnector::Properties;

TEST(PropertiesFileConnectorTest, ReadsKeyValueLines) {
    struct Case {
        const char* name;
        std::string text;
        std::string separator;
        Properties expected;
    };
    // Splitting "A=b=c" keeps the first two pieces and drops "c". A line without a separator adds
    // no entry, but a lone "=" adds an empty key with an empty value.
    const Case cases[] = {
        {"two lines", "VERSION=3\nNAME=x", "=", {{"VERSION", "3"}, {"NAME", "x"}}},
        {"empty last line", "VERSION=3\n", "=", {{"VERSION", "3"}}},
        {"second separator", "A=b=c", "=", {{"A", "b"}}},
        {"no separator", "VERSION\n\n=", "=", {{"", ""}}},
        {"later key wins", "A=1\nA=2", "=", {{"A", "2"}}},
        {"no trimming", " A = 1 ", "=", {{" A ", " 1 "}}},
        {"CRLF and other breaks",
         "A=1\r\nB=2\xE2\x80\xA8"
         "C=3",
         "=",
         {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"any separator character", "A:1\nB=2", "=:", {{"A", "1"}, {"B", "2"}}},
        {"UTF-8 text", "NAME=J\xC3\xBCrgen", "=", {{"NAME", "J\xC3\xBCrgen"}}},
    };
    TempFolder temp;
    KTPropertiesFileConnector connector;
    EXPECT_EQ(connector.propertiesDictionnary(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder::write(temp.path() / "version.properties", c.text);
        connector.loadpropertiesFromPath(temp.path() / "version.properties", c.separator);
        ASSERT_NE(connector.propertiesDictionnary(), nullptr);
        EXPECT_EQ(*connector.propertiesDictionnary(), c.expected);
    }
}

TEST(PropertiesFileConnectorTest, UnreadableFilesGiveAnEmptyDictionary) {
    TempFolder temp;
    TempFolder::write(temp.path() / "bad.properties", "A=\xFF\xFE");
    // 2050 bytes in all, above the 1024 given to the connector below.
    TempFolder::write(temp.path() / "big.properties", std::string(2048, 'A') + "=1");
    KTPropertiesFileConnector connector(1024);
    // The empty name makes the path the folder itself, which exists but is no file.
    for (const char* file : {"missing.properties", "bad.properties", "big.properties", ""}) {
        SCOPED_TRACE(file);
        // The old entry makes a load that leaves the dictionary untouched fail the test.
        connector.setPropertiesDictionnary(std::make_shared<Properties>(Properties{{"old", "1"}}));
        connector.loadpropertiesFromPath(temp.path() / file, "=");
        ASSERT_NE(connector.propertiesDictionnary(), nullptr);
        EXPECT_TRUE(connector.propertiesDictionnary()->empty());
    }
}

}  // namespace
