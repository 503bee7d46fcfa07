/*
 * Checks that JsonWebToken signs, reads and verifies tokens, using tokens computed by Python's
 * standard library as an independent reference. Setters fill the header, the payload and the
 * secret, and token() encodes and signs them. setToken() and fromToken() take a text apart, and
 * verify() then compares its signature with one made from the secret held. Much of the rest pins
 * down refusals: input that is turned down returns false and leaves the earlier state as it was.
 */
#include "JsonWebToken.h"
#include "TestEnv.h"

#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QtTest>

// Reference token made by python's standard library: standard Base64 with
// padding over compact, key-sorted JSON, HMAC over "header.payload".
static const char *referenceScript = R"PY(
import base64, hashlib, hmac, json, sys
alg, key, claims = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
def part(obj):
    text = json.dumps(obj, separators=(',', ':'), sort_keys=True, ensure_ascii=False)
    return base64.b64encode(text.encode('utf-8')).decode('ascii')
signing = part({'alg': alg, 'typ': 'JWT'}) + '.' + part(claims)
digest = {'HS256': hashlib.sha256, 'HS384': hashlib.sha384, 'HS512': hashlib.sha512}[alg]
mac = hmac.new(key.encode('utf-8'), signing.encode('ascii'), digest).digest()
sys.stdout.write(signing + '.' + base64.b64encode(mac).decode('ascii'))
)PY";

class TestJwt : public QObject
{
    Q_OBJECT

private slots:
    void matchesPythonReference_data();
    void matchesPythonReference();
    void defaultToken();
    void algorithmRules();
    void secretRules();
    void claimsAndTexts();
    void readBack();
    void readRefusesBadText();
    void plainJsonParts();
    void verifyRejectsForgery();
    void verifiesTextAsReceived();
    void generatedSecret();
    void fromUnreadableText();
};

// Supplies the rows for the next function, which QtTest runs once for each row with the columns
// fetched by name.
void TestJwt::matchesPythonReference_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("claims");

    const QJsonObject sync{{"uid", "17"}, {"pwh", "5f4dcc3b5aa765d61d8327deb882cf99"}, {"did", "kasa-2"}};
    QTest::newRow("HS256 sync claims") << "HS256" << "marko" << sync;
    QTest::newRow("HS384 sync claims") << "HS384" << "marko" << sync;
    QTest::newRow("HS512 sync claims") << "HS512" << "marko" << sync;
    // Key and claim hold letters of more than one byte in UTF-8, and the second claim has a quote,
    // a backslash and a slash. A difference in encoding or JSON escaping would change the signed
    // text.
    QTest::newRow("HS256 letters outside ASCII") << "HS256" << QString::fromUtf8("Đorđe Šćepanović")
                                                 << QJsonObject{{"unm", QString::fromUtf8("Đorđe")}, {"pwd", "a\"b\\c/d"}};
    QTest::newRow("HS512 no claims") << "HS512" << "k" << QJsonObject();
}

void TestJwt::matchesPythonReference()
{
    QFETCH(QString, algorithm);
    QFETCH(QString, key);
    QFETCH(QJsonObject, claims);

    JsonWebToken token;
    QVERIFY(token.setAlgorithm(algorithm));
    QVERIFY(token.setSecret(key));
    // The order of adding does not matter, since members are sorted by key, as the script does
    // with sort_keys.
    for (auto it = claims.constBegin(); it != claims.constEnd(); ++it)
        token.appendClaim(it.key(), it.value().toString());

    int exitCode = -1;
    const QByteArray expected = TestEnv::run(TestEnv::python(),
        {"-c", referenceScript, algorithm, key, QString::fromUtf8(QJsonDocument(claims).toJson(QJsonDocument::Compact))},
        QByteArray(), &exitCode);
    // A failed script would give empty or partial output, so its status is checked before the
    // token is compared.
    QCOMPARE(exitCode, 0);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(token.token().toLatin1(), expected);

    // What we sign, we also accept.
    JsonWebToken read = JsonWebToken::fromToken(QString::fromLatin1(expected), key);
    QVERIFY(read.verify());
    QCOMPARE(read.algorithm(), algorithm);
}

void TestJwt::defaultToken()
{
    JsonWebToken token;
    const QStringList parts = token.token().split('.');
    QCOMPARE(parts.size(), 3);
    // Compact JSON with sorted keys. The 27 bytes checked next leave no room for a space or a line
    // end.
    QCOMPARE(QByteArray::fromBase64(parts.at(0).toLatin1()), QByteArray("{\"alg\":\"HS256\",\"typ\":\"JWT\"}"));
    QCOMPARE(QByteArray::fromBase64(parts.at(0).toLatin1()).size(), 27);
    QCOMPARE(QByteArray::fromBase64(parts.at(1).toLatin1()), QByteArray("{}"));
    // A SHA-256 signature has 32 bytes, and Base64 turns each started group of 3 into 4
    // characters: 11 groups give 44, padding included.
    QCOMPARE(parts.at(2).size(), 44);
    // The signature covers the two encoded parts joined by a dot, not the JSON behind them.
    QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()),
             QMessageAuthenticationCode::hash((parts.at(0) + "." + parts.at(1)).toLatin1(), QByteArray(), QCryptographicHash::Sha256));
}

void TestJwt::algorithmRules()
{
    JsonWebToken token;
    QVERIFY(token.setHeaderText("{\"alg\":\"HS256\",\"typ\":\"JWT\",\"kid\":\"7\"}"));
    QVERIFY(token.headerText().contains("kid"));

    QVERIFY(token.setAlgorithm("HS384"));
    // Setting the algorithm builds the header anew, so the extra "kid" member is lost.
    QCOMPARE(token.headerText(), QString("{\"alg\":\"HS384\",\"typ\":\"JWT\"}"));
    // HS384 signs with 48 bytes, which make 64 characters; the 64 bytes of HS512 below make 88.
    QCOMPARE(token.token().split('.').at(2).size(), 64);
    QVERIFY(token.setAlgorithm("HS512"));
    QCOMPARE(token.token().split('.').at(2).size(), 88);

    // Names are compared exactly, so lower case or a trailing space is refused just as an
    // unsupported algorithm is.
    for (const QString &bad : {QString("hs256"), QString("none"), QString("RS256"), QString("ES256"), QString("HS256 ")}) {
        QVERIFY2(!token.setAlgorithm(bad), qPrintable(bad));
        QCOMPARE(token.algorithm(), QString("HS512"));
        QCOMPARE(token.headerText(), QString("{\"alg\":\"HS512\",\"typ\":\"JWT\"}"));
    }
    // The header needs an "alg" member and it must be a string; a number or a missing member is
    // refused.
    QVERIFY(!token.setHeaderText("{\"alg\":256}"));
    QVERIFY(!token.setHeaderText("{\"typ\":\"JWT\"}"));
    QCOMPARE(JsonWebToken::supportedAlgorithms(), QStringList({"HS256", "HS384", "HS512"}));
}

void TestJwt::secretRules()
{
    JsonWebToken token;
    // The underscore is there because unsigned is a C++ keyword.
    const QString unsigned_ = token.token();
    QVERIFY(!token.setSecret(QString()));
    QVERIFY(!token.setSecret(""));
    QCOMPARE(token.secret(), QString());
    QCOMPARE(token.token(), unsigned_);

    QVERIFY(token.setSecret("tajna"));
    // A secret once set can be replaced through setSecret() but not emptied.
    QVERIFY(!token.setSecret(""));
    QCOMPARE(token.secret(), QString("tajna"));
    QVERIFY(token.token() != unsigned_);
}

void TestJwt::claimsAndTexts()
{
    JsonWebToken token;
    token.appendClaim("uid", "1");
    token.appendClaim("pwh", "x");
    token.appendClaim("did", "d");
    // A second claim with the same name replaces the first, so "uid" appears once, with the value
    // 2.
    token.appendClaim("uid", "2");
    QCOMPARE(token.payloadText(), QString("{\"did\":\"d\",\"pwh\":\"x\",\"uid\":\"2\"}"));
    token.removeClaim("pwh");
    token.removeClaim("missing");
    QCOMPARE(token.payloadText(), QString("{\"did\":\"d\",\"uid\":\"2\"}"));

    // The payload must be one JSON object with nothing after it. The array, the trailing text and
    // the empty text are refused, and the claims stay.
    QVERIFY(!token.setPayloadText("[1,2]"));
    QVERIFY(!token.setPayloadText("{\"a\":1} x"));
    QVERIFY(!token.setPayloadText(""));
    QCOMPARE(token.payloadText(), QString("{\"did\":\"d\",\"uid\":\"2\"}"));
    QVERIFY(token.setPayloadText("{}"));
    QCOMPARE(token.payloadText(), QString("{}"));
}

void TestJwt::readBack()
{
    JsonWebToken issued;
    issued.setAlgorithm("HS384");
    issued.setSecret("kljuc");
    issued.appendClaim("uid", "9");
    const QString text = issued.token();

    JsonWebToken read;  // HS256 until the header says otherwise
    // Reading succeeds without a key, as setToken() takes the parts over and leaves the signature
    // to verify().
    QVERIFY(read.setToken(text));
    QCOMPARE(read.algorithm(), QString("HS384"));
    QCOMPARE(read.payloadText(), QString("{\"uid\":\"9\"}"));
    QVERIFY(!read.verify());  // no key yet
    read.setSecret("kljuc");
    QVERIFY(read.verify());
    read.setSecret("kljuC");
    QVERIFY(!read.verify());
    read.setSecret("kljuc");
    // The signature read belongs to the old claim, so the right key no longer helps.
    read.appendClaim("uid", "10");
    QVERIFY(!read.verify());
}

void TestJwt::readRefusesBadText()
{
    JsonWebToken token;
    token.setSecret("s");
    token.appendClaim("a", "b");
    const QString before = token.payloadText();
    const QString header = token.headerText();
    // The refused texts are mostly built from these valid parts, so each fails for its own reason:
    // a part too few or too many, or an empty payload. The last has three parts that are not JSON
    // in either form.
    const QStringList parts = token.token().split('.');

    const QStringList bad = {
        parts.at(0) + "." + parts.at(1),
        parts.join(".") + ".x",
        parts.at(0) + ".." + parts.at(2),
        "..",
        "a.b.c",
    };
    for (const QString &text : bad) {
        QVERIFY2(!token.setToken(text), qPrintable(text));
        QCOMPARE(token.payloadText(), before);
        QCOMPARE(token.headerText(), header);
    }
    // An encoded header with a plain payload is refused.
    QVERIFY(!token.setToken(parts.at(0) + ".{\"a\":\"b\"}." + parts.at(2)));
}

void TestJwt::plainJsonParts()
{
    JsonWebToken token;
    // Header and payload may both be plain JSON instead of Base64; mixing the two forms is
    // refused, as the test above shows. Neither part may contain a dot, because the text is split
    // there.
    QVERIFY(token.setToken("{\"alg\":\"HS512\",\"typ\":\"JWT\"}.{\"x\":\"y\"}.anything"));
    QCOMPARE(token.algorithm(), QString("HS512"));
    QCOMPARE(token.payloadText(), QString("{\"x\":\"y\"}"));
    QVERIFY(!token.verify());
}

void TestJwt::verifyRejectsForgery()
{
    JsonWebToken issued;
    issued.setSecret("pravi");
    issued.appendClaim("uid", "1");
    QStringList parts = issued.token().split('.');
    QByteArray mac = QByteArray::fromBase64(parts.at(2).toLatin1());
    // Flips the lowest bit of the last byte. Length and encoding stay valid, so the comparison of
    // the bytes has to catch it.
    mac[mac.size() - 1] = char(mac.at(mac.size() - 1) ^ 1);
    parts[2] = QString::fromLatin1(mac.toBase64());
    const JsonWebToken forged = JsonWebToken::fromToken(parts.join('.'), "pravi");
    QVERIFY(!forged.verify());
    // Shorter signature bytes never match.
    parts[2] = QString::fromLatin1(mac.left(16).toBase64());
    // These 16 bytes are the correct start of the signature, as the flipped bit is in the last of
    // the 32. A matching prefix is still not enough.
    QVERIFY(!JsonWebToken::fromToken(parts.join('.'), "pravi").verify());
}

void TestJwt::verifiesTextAsReceived()
{
    // Claim names from several Unicode planes: Qt orders members it parses
    // differently from members it inserts, so a re-serialisation of the
    // read token would not be the text that was signed.
    const QStringList names = {"uid", QString::fromUtf8("é"), QString::fromUtf8("名"), QString::fromUtf8("ｕ"),
                               QString::fromUtf8("𝒳"), QString::fromUtf8("😀"), "Z"};
    JsonWebToken issued;
    issued.setSecret("kljuc");
    for (const QString &name : names)
        issued.appendClaim(name, name + "-vrijednost");
    const QString text = issued.token();

    JsonWebToken read = JsonWebToken::fromToken(text, "kljuc");
    QVERIFY(read.verify());
    // Claims are collected in a map and looked up by name, because the member order of the parsed
    // payload is the very thing that may differ. Equal sizes show that no name was lost or merged.
    QMap<QString, QString> claims;
    const QJsonObject payload = read.payload().object();
    for (auto it = payload.begin(); it != payload.end(); ++it)
        claims.insert(it.key(), it.value().toString());
    QCOMPARE(claims.size(), names.size());
    for (const QString &name : names)
        QCOMPARE(claims.value(name), name + "-vrijednost");
    QVERIFY(!JsonWebToken::fromToken(text, "drugi").verify());

    // A token signed elsewhere over other spacing and member order.
    int exitCode = -1;
    // The script prints without a line end, since the text goes to fromToken() untrimmed and a
    // newline would become part of the signature.
    const QByteArray foreign = TestEnv::run(TestEnv::python(), {"-c", R"PY(
import base64, hashlib, hmac
part = lambda t: base64.b64encode(t.encode('utf-8')).decode('ascii')
signing = part('{"typ": "JWT", "alg": "HS256"}') + '.' + part('{"uid": "7", "did": "kasa"}')
mac = hmac.new(b'kljuc', signing.encode('ascii'), hashlib.sha256).digest()
print(signing + '.' + base64.b64encode(mac).decode('ascii'), end='')
)PY"}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    JsonWebToken other = JsonWebToken::fromToken(QString::fromLatin1(foreign), "kljuc");
    QVERIFY(other.verify());
    // The payload text is the compact, sorted form and differs from what was signed, yet verify()
    // succeeded because it used the received text.
    QCOMPARE(other.payloadText(), QString("{\"did\":\"kasa\",\"uid\":\"7\"}"));
    // Once a claim changes, the received text no longer speaks for it.
    other.appendClaim("uid", "8");
    QVERIFY(!other.verify());
}

void TestJwt::generatedSecret()
{
    JsonWebToken token;
    token.setSecretLength(-1);
    // Lengths from 0 to 1000000 are accepted. A value one step outside either end is ignored, and
    // the default of 10 stays.
    QCOMPARE(token.secretLength(), 10);
    token.setSecretLength(1000001);
    QCOMPARE(token.secretLength(), 10);
    token.setSecretLength(1000000);
    QCOMPARE(token.secretLength(), 1000000);
    token.setSecretLength(0);
    token.generateSecret();
    QCOMPARE(token.secret(), QString());

    token.setSecretLength(20);
    // With a single letter to draw from, the random key becomes predictable and can be compared.
    token.setSecretAlphabet("q");
    token.generateSecret();
    QCOMPARE(token.secret(), QString(20, 'q'));

    // An empty alphabet leaves the key as it was; a null one is ignored.
    token.setSecretAlphabet(QString());
    QCOMPARE(token.secretAlphabet(), QString("q"));
    token.setSecretAlphabet("");
    token.generateSecret();
    QCOMPARE(token.secret(), QString(20, 'q'));

    JsonWebToken fresh;
    QCOMPARE(fresh.secretAlphabet().size(), 62);
    // Long enough for every letter to turn up: one given letter is missing with a chance of
    // (61/62)^4000, about 6 in 10^29, so the count of 62 below does not fail by chance.
    fresh.setSecretLength(4000);
    fresh.generateSecret();
    const QString first = fresh.secret();
    QCOMPARE(first.size(), 4000);
    QSet<QChar> seen;
    for (QChar c : first) {
        // Each character must come from the alphabet, so 62 distinct ones mean that the whole
        // alphabet was used.
        QVERIFY(fresh.secretAlphabet().contains(c));
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 62);
    fresh.generateSecret();
    QVERIFY(fresh.secret() != first);
}

void TestJwt::fromUnreadableText()
{
    const JsonWebToken token = JsonWebToken::fromToken("not a token", "kljuc");
    // fromToken() has no way to report failure. It returns a token with the given key and the
    // default header and payload, so callers have to rely on verify().
    QCOMPARE(token.secret(), QString("kljuc"));
    QCOMPARE(token.headerText(), QString("{\"alg\":\"HS256\",\"typ\":\"JWT\"}"));
    QCOMPARE(token.payloadText(), QString("{}"));
    QVERIFY(!token.verify());
}

QTEST_MAIN(TestJwt)
#include "tst_jwt.moc"
