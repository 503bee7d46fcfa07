#!/usr/bin/env python3
"""Independent model of the arithmetic of document lines and sales lines,
written with python's decimal module from the rules of the line
arithmetic. The C++ tests feed it the same cases and compare.

Rules: prices include tax; a line costs its price times its quantity less
its discount, the tax is taken out of that total at the line's rate and the
tax base is the rest; money is rounded to 4 decimals, quantities to 3,
discount percents to 2, always half away from zero, on the exact decimal
value of the inputs. Sales lines (receipt items) reckon in cents
with halves upwards.

Use as a module (import linemodel; linemodel.line(...)) or as a filter:

    python3 linemodel.py < cases.json > results.json

where cases.json is a JSON array of objects, each with "kind" one of
"line", "lines", "total", "shares", "merge" or "receipt" and the arguments
of the function of that name (numbers as JSON strings or numbers), and
results.json is the array of their results with every number written as a
plain decimal string without trailing zeros.
"""

import json
import sys
from decimal import ROUND_HALF_UP, ROUND_FLOOR, Decimal, localcontext

MONEY = 4
QUANTITY = 3
PERCENT = 2
MAX_SCALE = 28  # decimals kept by intermediate results of the C++ side
ZERO = Decimal(0)
HUNDRED = Decimal(100)


def dec(value):
    """A number as the decimal it was written as (str of a float is its
    shortest repr, as the C++ side reads doubles)."""
    if isinstance(value, Decimal):
        return value
    if isinstance(value, float):
        return Decimal(repr(value))
    return Decimal(str(value))


def cap(x):
    if x.as_tuple().exponent < -MAX_SCALE:
        return x.quantize(Decimal(1).scaleb(-MAX_SCALE), rounding=ROUND_HALF_UP)
    return x


def rnd(x, decimals):
    return x.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)


def whole(y):
    """Nearest whole number, halves upwards (2.5 -> 3, -2.5 -> -2)."""
    return (y + Decimal("0.5")).to_integral_value(rounding=ROUND_FLOOR)


def text(x):
    """Plain decimal text without trailing zeros ("17.9821", "-0.5", "3")."""
    x = dec(x)
    if x == 0:
        return "0"
    s = format(x.normalize(), "f")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s


def evaluate_discounts(base, rows):
    """Amounts of the discount rows (percent, amount, apply) on the base."""
    remaining = base
    total = ZERO
    amounts = []
    for percent, amount, apply in rows:
        percent = dec(percent)
        if abs(percent) > Decimal("1e-12"):
            basis = remaining if int(apply) == 2 else base
            amount = cap(cap(basis * percent) / HUNDRED)
        else:
            amount = dec(amount)
        total += amount
        remaining = base - total
        amounts.append(amount)
    return total, amounts


def figures(price, quantity, rate, exempt, discount_percent):
    """The customer pays P x Q less the discount, rounded once; the tax is
    taken out of that total and the base is what is left."""
    p, q, r, d = dec(price), dec(quantity), dec(rate), dec(discount_percent)
    b = rnd(p * HUNDRED / (r + HUNDRED), MONEY) if r + HUNDRED != 0 else ZERO
    a = rnd(p * q, MONEY)
    s = rnd(p * q * (HUNDRED - d) / HUNDRED, MONEY)
    x = rnd(s * r / (r + HUNDRED), MONEY) if r + HUNDRED != 0 else ZERO
    t = s - x
    return {
        "priceWithoutTax": b,
        "priceWithTax": p,
        "amount": a,
        "taxBase": t,
        "fullTaxAmount": x,
        "taxAmount": ZERO if exempt else x,
        "unitPrice": b if exempt else p,
        "total": t if exempt else s,
    }


def line(price, quantity, rate, exempt=False, discounts=(), **_):
    """A line after setQuantity (rounded to 3 decimals) and recalculation,
    with its discount rows (percent, amount, apply) in list order."""
    with localcontext() as ctx:
        ctx.prec = 60
        q = rnd(dec(quantity), QUANTITY)
        a = figures(price, q, rate, exempt, 0)["amount"]
        total, amounts = evaluate_discounts(abs(a), discounts)
        x = total if q >= 0 else -total
        if a == 0:
            percent, discount = ZERO, ZERO
        else:
            percent = rnd(x / a * HUNDRED, PERCENT)
            discount = a * percent / HUNDRED
        result = figures(price, q, rate, exempt, percent)
        result.update(quantity=q, discountPercent=percent, discount=discount, discountAmounts=amounts)
        return result


def set_total(price, quantity, rate, wanted, exempt=False, discounts=(), **_):
    """The line after setTotal(wanted): quantity rnd3(wanted / (total / Q))."""
    with localcontext() as ctx:
        ctx.prec = 60
        before = line(price, quantity, rate, exempt, discounts)
        if before["total"] == 0 or before["quantity"] == 0:
            return before
        q = rnd(dec(wanted) * before["quantity"] / before["total"], QUANTITY)
        return line(price, q, rate, exempt, discounts)


def lines(items, **_):
    """Sums of a document's lines: each item a dict of line() arguments,
    with "hasItem" (default true) for the tax base sum."""
    results = [line(**item) for item in items]
    sums = {"total": ZERO, "taxBaseSum": ZERO, "totalExempt": ZERO, "taxTotal": ZERO,
            "discountTotal": ZERO, "netValueTotal": ZERO}
    for item, r in zip(items, results):
        sums["total"] += r["total"]
        if item.get("hasItem", True):
            sums["taxBaseSum"] += r["taxBase"]
        if item.get("exempt", False):
            sums["totalExempt"] += r["fullTaxAmount"]
        sums["taxTotal"] += r["taxAmount"]
        sums["discountTotal"] += r["discount"]
        sums["netValueTotal"] += r["taxBase"]
    return sums


def merge(price, rate, quantities, fixed=None, percent=None, exempt=False, **_):
    """Lines of one item added one after another and merged: the summed
    quantity, and a fixed discount of each line added up."""
    q = sum((dec(x) for x in quantities), ZERO)
    rows = []
    if fixed is not None:
        rows.append((0, dec(fixed) * len(quantities), 1))
    if percent is not None:
        rows.append((percent, 0, 1))
    return line(price, q, rate, exempt, rows)


def shares(amount, bases, **_):
    """A fixed discount split over lines by their bases: each share
    round(amount * base * 100 / sum) / 100 (halves away from zero), the
    last line the rest."""
    with localcontext() as ctx:
        ctx.prec = 60
        amount = dec(amount)
        values = [dec(b) for b in bases]
        total = sum(values, ZERO)
        remainder = amount
        out = []
        for i, base in enumerate(values):
            share = (amount * base * HUNDRED / total).quantize(Decimal(1), rounding=ROUND_HALF_UP) / HUNDRED
            out.append(remainder if i == len(values) - 1 else share)
            remainder -= share
        return out


def receipt(price, quantity, rate, discounts=(), discount_percent=0, **_):
    """A sales line value: cents, discounts as negative amounts, the rate
    cut to a whole percent. discounts: (percent, fixed amount, apply)."""
    with localcontext() as ctx:
        ctx.prec = 60
        p, q = dec(price), dec(quantity)
        r = int(dec(rate))
        base = q * p
        total_reduction = ZERO
        amounts = []
        for percent, amount, apply in discounts:
            percent = dec(percent)
            if percent != 0:
                basis = base - total_reduction if int(apply) == 2 else base
                reduction = whole(percent * basis) / HUNDRED
            else:
                reduction = dec(amount)
            amounts.append(-reduction)
            total_reduction += reduction
        discount_amount = -total_reduction
        dp = dec(discount_percent)
        discount = discount_amount if dp == 0 else discount_amount + whole(dp * base) / HUNDRED
        total = whole((base + discount + Decimal("0.001")) * HUNDRED) / HUNDRED
        return {"discountAmounts": amounts, "discountAmount": discount_amount, "discount": discount,
                "amount": base, "total": total, "taxPercent": Decimal(r)}


KINDS = {"line": line, "lines": lines, "total": set_total, "merge": merge, "shares": shares, "receipt": receipt}


def as_text(value):
    if isinstance(value, dict):
        return {k: as_text(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [as_text(v) for v in value]
    if isinstance(value, bool):
        return value
    if isinstance(value, (Decimal, int, float)):
        return text(value)
    return value


def main():
    cases = json.load(sys.stdin, parse_float=Decimal)
    out = []
    for case in cases:
        case = dict(case)
        kind = case.pop("kind")
        out.append(as_text(KINDS[kind](**case)))
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
