#pragma once

#include "discprint/CLlsp.h"
#include "discprint/ScsiTransport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// A Labelflash drive in memory: records every command block and answers from a script.
class VirtualLabelFlashDrive : public ScsiTransport
{
public:
    struct Shared
    {
        std::vector<std::vector<uint8_t>> commands;
        std::vector<std::vector<uint8_t>> dataOut; // data of each Out command, in order
        CLlsp::Block page = CLlsp::defaultPage();
        std::vector<uint8_t> toc;
        int profile = 0x11;
        bool answersPage = true;
        bool answersInquiry = true;
        char vendor[9] = "LUMTEST ";
        char product[17] = "DVD LF-100      ";
        // Sense answers (key, ASC, ASCQ) of the next writes, one per WRITE(12); then GOOD.
        std::deque<std::array<uint8_t, 3>> writeSense;
        std::array<uint8_t, 3> lastWriteSenseRepeats{}; // repeated forever when set and the queue is empty
        bool repeatLastWriteSense = false;
        bool removalCheckCondition = false;
        // Sense answers (key, ASC, ASCQ) by the number of the WRITE(12), counted from 1.
        std::map<int, std::array<uint8_t, 3>> senseAtWrite;
        std::atomic<int> writes{0};
        // The data of WRITE(12) commands kept in dataOut (a whole label's are hundreds of MB).
        bool keepWriteData = true;
        // How long each WRITE(12) takes, as a drive burning at its own pace.
        int writeDelayMs = 0;
    };

    // A READ TOC reply (format 0) with tracks up to `lastTrack`, `descriptors` descriptors and the
    // lead-out at `leadOut`, where the driver looks for it (left out when beyond the reply).
    static std::vector<uint8_t> tocReply(uint8_t lastTrack, uint32_t leadOut, int descriptors)
    {
        std::vector<uint8_t> b(size_t(4 + 8 * descriptors), 0);
        const int length = int(b.size()) - 2;
        b[0] = uint8_t(length >> 8);
        b[1] = uint8_t(length);
        b[2] = 1;
        b[3] = lastTrack;
        const size_t at = 8 + 8 * size_t(lastTrack);
        if (at + 4 <= b.size()) {
            b[at] = uint8_t(leadOut >> 24);
            b[at + 1] = uint8_t(leadOut >> 16);
            b[at + 2] = uint8_t(leadOut >> 8);
            b[at + 3] = uint8_t(leadOut);
        }
        return b;
    }

    explicit VirtualLabelFlashDrive(std::shared_ptr<Shared> shared) : s(std::move(shared)) {}

    Outcome execute(const uint8_t *cdb, int cdbLength, Direction direction, uint8_t *data, size_t length,
                    unsigned) override
    {
        s->commands.emplace_back(cdb, cdb + cdbLength);
        if (direction == Direction::Out && (cdb[0] != 0xAA || s->keepWriteData))
            s->dataOut.emplace_back(data, data + length);
        Outcome good;
        good.executed = true;
        good.status = 0;
        switch (cdb[0]) {
        case 0x12: {
            if (!s->answersInquiry)
                return check(5, 0x24, 0);
            std::memset(data, 0, length);
            std::memcpy(data + 8, s->vendor, 8);
            std::memcpy(data + 16, s->product, 16);
            return good;
        }
        case 0x5A:
            if (!s->answersPage || cdb[2] != 0x2D)
                return check(5, 0x24, 0);
            std::memcpy(data, s->page.data(), std::min(length, size_t(CLlsp::kLength)));
            return good;
        case 0x55:
            std::memcpy(s->page.data(), data, std::min(length, size_t(CLlsp::kLength)));
            return good;
        case 0x43:
            std::memset(data, 0, length);
            if (!s->toc.empty()) // a disc without a table answers zeros
                std::memcpy(data, s->toc.data(), std::min(length, s->toc.size()));
            return good;
        case 0x46:
            std::memset(data, 0, length);
            data[6] = uint8_t(s->profile >> 8);
            data[7] = uint8_t(s->profile);
            return good;
        case 0xAA:
            if (s->writeDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(s->writeDelayMs));
            if (auto it = s->senseAtWrite.find(++s->writes); it != s->senseAtWrite.end())
                return check(it->second[0], it->second[1], it->second[2]);
            if (!s->writeSense.empty()) {
                const auto sense = s->writeSense.front();
                s->writeSense.pop_front();
                return check(sense[0], sense[1], sense[2]);
            }
            if (s->repeatLastWriteSense)
                return check(s->lastWriteSenseRepeats[0], s->lastWriteSenseRepeats[1], s->lastWriteSenseRepeats[2]);
            return good;
        case 0x1E:
            if (s->removalCheckCondition)
                return check(5, 0x53, 0x02);
            return good;
        default:
            return good;
        }
    }

    static Outcome check(uint8_t key, uint8_t asc, uint8_t ascq)
    {
        Outcome o;
        o.executed = true;
        o.status = 0x02;
        o.senseLength = 18;
        o.sense[0] = 0x70;
        o.sense[2] = key;
        o.sense[12] = asc;
        o.sense[13] = ascq;
        return o;
    }

private:
    std::shared_ptr<Shared> s;
};

// Devices by name; a name without a drive refuses exclusive access.
class VirtualDeviceSource : public ScsiDeviceSource
{
public:
    std::map<QString, std::shared_ptr<VirtualLabelFlashDrive::Shared>> devices;
    int opens = 0;

    QStringList deviceNames() override
    {
        QStringList names;
        for (const auto &d : devices)
            names << d.first;
        return names;
    }
    std::unique_ptr<ScsiTransport> open(const QString &name) override
    {
        ++opens;
        auto it = devices.find(name);
        if (it == devices.end() || !it->second)
            return nullptr;
        return std::make_unique<VirtualLabelFlashDrive>(it->second);
    }
};
