// Runs the fuzz entry on seeded random inputs where libFuzzer is not
// available: usage random_driver [-runs=N] [-seed=S] [corpus dirs...].
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstdint>
#include <cstdio>

// The fuzz entry linked with this driver defines both functions; C linkage makes the names match.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    // Comes before the options are read, because the entry may change argc and argv through these
    // pointers.
    LLVMFuzzerInitialize(&argc, &argv);
    int runs = 200000;
    quint32 seed = 1;
    QList<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The prefix has six characters, so -runs=500 leaves "500". Text that is no number gives
        // 0, which means no runs. Other options with a dash are ignored.
        if (arg.startsWith("-runs="))
            runs = arg.mid(6).toInt();
        else if (arg.startsWith("-seed="))
            seed = arg.mid(6).toUInt();
        else if (!arg.startsWith('-')) {
            for (const QFileInfo &file : QDir(arg).entryInfoList(QDir::Files)) {
                QFile f(file.filePath());
                if (f.open(QIODevice::ReadOnly))
                    seeds.append(f.readAll());
            }
        }
    }
    // The same seed, run count and corpus give the same inputs, so a failing run can be repeated.
    QRandomGenerator random(seed);
    for (int run = 0; run < runs; ++run) {
        // Half the inputs are corpus entries with a few bytes changed.
        QByteArray input;
        if (!seeds.isEmpty() && random.bounded(2)) {
            input = seeds.at(random.bounded(seeds.size()));
            // n starts at 0 to 3 and the loop includes 0, so one to four bytes are overwritten,
            // perhaps the same one twice. An empty corpus entry stays empty.
            for (int n = random.bounded(4); n >= 0 && !input.isEmpty(); --n)
                input[random.bounded(input.size())] = char(random.bounded(256));
        } else {
            input.resize(random.bounded(300));
            for (char &c : input)
                c = char(random.bounded(256));
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    }
    std::printf("Done %d runs\n", runs);
    return 0;
}
