#!/usr/bin/env python3
"""Expected access reports by location, computed from the rows the test
stored, with plain arithmetic: joins by id, exact fractions for minutes,
the population standard deviation of the statistics module.

Reads a JSON file: {"from", "until" (text "yyyy-MM-dd HH:mm:ss"),
"subjects": [{id, code, name}], "documents": [{id, status, issue_date,
customer_id, driver_id, vehicle_id, trailer_id}], "events": [{id,
document_id, access_time, enter_area_id, duration}]}. Prints one JSON
object: the rows of each report kind ("0", "1", "2"), every cell as text
("" for no value, minutes with two decimals).
"""
import json
import statistics
import sys
from decimal import Decimal, ROUND_HALF_UP
from fractions import Fraction


def minutes(value):
    """A number of minutes (Fraction or float) as text, half away from zero."""
    if value is None:
        return ""
    if isinstance(value, Fraction):
        exact = Decimal(value.numerator) / Decimal(value.denominator)
    else:
        exact = Decimal(value)
    return str(exact.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def text(value):
    return "" if value is None else str(value)


def main():
    data = json.load(open(sys.argv[1], encoding="utf-8"))
    start, until = data["from"], data["until"]
    subjects = {s["id"]: s for s in data["subjects"]}
    documents = {d["id"]: d for d in data["documents"]}

    def field(subject_id, key):
        subject = subjects.get(subject_id)
        return None if subject is None else subject[key]

    # Events of closed documents only; an event without a document never counts.
    joined = []
    for event in sorted(data["events"], key=lambda e: e["id"]):
        document = documents.get(event["document_id"])
        if document is None or document["status"] != "ok":
            continue
        joined.append((event, document))

    by_event = []
    for event, document in joined:
        if not (start <= event["access_time"] < until):
            continue
        duration = event["duration"]
        by_event.append([
            text(event["id"]), text(document["id"]), event["access_time"],
            text(field(document["customer_id"], "name")), text(field(document["driver_id"], "name")),
            text(field(document["vehicle_id"], "code")), text(field(document["trailer_id"], "code")),
            text(field(event["enter_area_id"], "name")),
            minutes(None if duration is None else Fraction(duration, 60)),
        ])

    in_period = [(e, d) for e, d in joined if start <= d["issue_date"] < until]

    by_presence = []
    for document_id in sorted({d["id"] for _, d in in_period}):
        document = documents[document_id]
        durations = [e["duration"] for e, d in in_period if d["id"] == document_id and e["duration"] is not None]
        by_presence.append([
            text(document_id), document["issue_date"],
            text(field(document["customer_id"], "name")), text(field(document["driver_id"], "name")),
            text(field(document["vehicle_id"], "code")), text(field(document["trailer_id"], "code")),
            minutes(Fraction(sum(durations), 60) if durations else None),
        ])

    # Events without an entry area form one group, listed first.
    by_location = []
    areas = sorted({e["enter_area_id"] for e, _ in in_period}, key=lambda a: (a is not None, a or 0))
    for area in areas:
        group = [e for e, _ in in_period if e["enter_area_id"] == area]
        durations = [e["duration"] for e in group if e["duration"] is not None]
        count = len(durations)
        by_location.append([
            text(field(area, "code")), text(field(area, "name")), text(len(group)),
            minutes(Fraction(sum(durations), 60) if durations else None),
            minutes(Fraction(min(durations), 60) if durations else None),
            minutes(Fraction(max(durations), 60) if durations else None),
            minutes(statistics.pstdev(durations) / 60 if durations else None),
            minutes(Fraction(sum(durations), 60 * count) if durations else None),
        ])

    json.dump({"0": by_event, "1": by_presence, "2": by_location}, sys.stdout)


if __name__ == "__main__":
    main()
