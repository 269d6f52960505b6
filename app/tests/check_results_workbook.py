#!/usr/bin/env python3
"""Independent check of a results workbook.

Usage: check_results_workbook.py WORKBOOK FACTS.json

FACTS describes the run that produced the workbook (its first and last day, paddocks, animal
systems, management option, what was ticked, greenhouse-gas and milk factors, plant species by
slot, layer depths). From these and its own series tables the checker derives which sheets must
exist and in which order, the titles of every block, and recomputes every annual sum, monthly
statistic and day-of-year statistic from the daily blocks. A sheet that no check reads is a
failure of its own. Prints each failure; exit status 1 when any check failed.
"""
import datetime
import json
import struct
import sys

import openpyxl

# Series tables: (block, stored variable, scale expression, title[, plant-slot family]).
GHG = [
    ('A', 'poNetCO2e', '0.001', 'Annual net CO2e emission ( t CO2e / ha ) / yr'),
    ('A', 'poSoilCbalance', '-0.001', 'Annual soil C emission, ( t C / ha ) / yr'),
    ('A', 'poSoilCbalance', '-0.001 * 44/12', 'Annual soil C emission as CO2e, ( t CO2e / ha ) / yr'),
    ('A', 'poCH4stock', '0.001 * 16/12', 'Annual stock CH4 emission, ( t CH4 / ha ) / yr'),
    ('A', 'poCH4stock', 'f_CH4 * 0.001 * 16/12', 'Annual stock CH4 emission as CO2e, ( t CO2e / ha ) / yr'),
    ('A', 'poN2Odenitr', '0.001', 'Annual soil N2O emission, ( t N / ha ) / yr'),
    ('A', 'poN2Odenitr', 'f_N2O * 0.001 * 44/28', 'Annual soil N2O emission as CO2e, ( t CO2e / ha ) / yr'),
    ('A', 'poCH4fire', '0.001 * 16/12', 'Annual fire CH4 emission, ( t CH4 / ha ) / yr'),
    ('A', 'poCH4fire', 'f_CH4 * 0.001 * 16/12', 'Annual fire CH4 emission as CO2e, ( t CO2e / ha ) / yr'),
    ('A', 'poN2Ofire', '0.001', 'Annual fire N2O emission, ( t N / ha ) / yr'),
    ('A', 'poN2Ofire', 'f_N2O * 0.001 * 44/28', 'Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr'),
    ('D', 'poNetCO2e', '1', 'Daily net CO2e emission ( kg CO2e / ha ) / d'),
    ('D', 'poSoilCbalance', '-1', 'Daily soil C emission, ( kg C / ha ) / d'),
    ('D', 'poSoilCbalance', '-44/12', 'Daily soil C emission as CO2e, ( kg CO2e / ha ) / d'),
    ('D', 'poCH4stock', 'f_CH4 * 16/12', 'Daily stock CH4 emission as CO2e, ( kg CO2e / ha ) / d'),
    ('D', 'poN2Odenitr', 'f_N2O * 44/28', 'Daily soil N2O emission as CO2e, ( kg CO2e / ha ) / d'),
    ('D', 'poCH4fire', 'f_CH4 * 16/12', 'Daily fire CH4 emission as CO2e, ( kg CO2e / ha ) / d'),
    ('D', 'poN2Ofire', 'f_N2O * 44/28', 'Daily fire N2O emission as CO2e, ( kg CO2e / ha ) / d'),
]

ANIMAL = [
    ('A', 'aoIntake', '1', 'Intake, ( kg / animal ) / yr'),
    ('A', 'aoNintake', '1', 'N intake, ( kg N / animal ) / yr'),
    ('A', 'aoPasIntake', '1', 'Pasture intake, ( kg / animal ) / yr'),
    ('A', 'aoPasNintake', '1', 'Pasture N intake, ( kg N / animal ) / yr'),
    ('A', 'aoConcIntake', '1', 'Concentrate intake, ( kg / animal ) / yr'),
    ('A', 'aoConcNintake', '1', 'Concentrate N intake, ( kg N / animal ) / yr'),
    ('A', 'aoMRIntake', '1', 'MR intake, ( kg / animal ) / yr'),
    ('A', 'aoMRNintake', '1', 'MR N intake, ( kg N / animal ) / yr'),
    ('A', 'aoFrgIntake', '1', 'Forage intake, ( kg / animal ) / yr'),
    ('A', 'aoFrgNintake', '1', 'Forage N intake, ( kg N / animal ) / yr'),
    ('A', 'aoMilk', '1', 'Lactation, ( L / animal ) / year'),
    ('A', 'aoMilk', 'fMilkSolids', 'Lactation, ( kg solids / animal ) / year'),
    ('A', 'aoMilk', 'fN_milk', 'Lactation N, ( kg N / animal ) / year'),
    ('Y', 'aoMilk', '1', 'Lactation, ( L / animal ) / day, daily stats'),
    ('Y', 'aoMilk', 'fMilkSolids', 'Lactation, ( kg solids / animal ) / day, daily stats'),
    ('Y', 'aoMilk', 'fN_milk', 'Lactation, ( kg N / animal ) / day, daily stats'),
    ('D', 'aoIntake', '1', 'Intake, ( kg / animal ) / day'),
    ('D', 'aoPasIntake', '1', 'Pasture intake, ( kg / animal ) / day'),
    ('D', 'aoConcIntake', '1', 'Concentrate intake, ( kg / animal ) / day'),
    ('D', 'aoMRIntake', '1', 'MR intake, ( kg / animal ) / day'),
    ('D', 'aoFrgIntake', '1', 'Forage intake, ( kg / animal ) / day'),
    ('D', 'aoMEintake', '1', 'ME intake, ( MJ / animal ) / day'),
    ('D', 'aoPasDig', '100', 'Pasture intake digestibility, %'),
    ('D', 'aoMilk', '1', 'Lactation, ( L / animal ) / day'),
    ('D', 'aoMilk', 'fMilkSolids', 'Lactation, ( kg solids / animal ) / day'),
    ('D', 'aoMilk', 'fN_milk', 'Lactation, ( kg N / animal ) / day'),
    ('D', 'aoW', '1', 'Animal weight, kg'),
    ('D', 'aoW_P', '1', 'Animal weight: protein, kg'),
    ('D', 'aoW_H', '1', 'Animal weight: water, kg'),
    ('D', 'aoW_F', '1', 'Animal weight; fat: kg'),
]

PADDOCK = [
    ('A', 'poNetPhys', '0.001', 'Net phys, kg C / yr'),
    ('A', 'poIntake', '0.001', 'Intake, kg dwt / yr'),
    ('A', 'poCutYield', '1', 'Cut yield, ( t dwt / ha ) / yr'),
    ('A', 'poGrainYield', '1', 'Annual grain yield, ( kg / ha ) / year'),
    ('A', 'poHarvestIndex', '1', 'Grain yield harvest index, ( kg grain / kg dwt )'),
    ('A', 'poGrainProtein', '100', 'Grain protein, %'),
    ('A', 'poCtoSoil', '0.001', 'C to soil, ( t C / ha ) / yr'),
    ('A', 'poNfixed', '1', 'N fixed, ( kg N / ha ) / yr )'),
    ('M', 'poCutGrowthRate', '1', 'Cut growth rate, ( kg dwt / ha ) / day, monthly stats'),
    ('M', 'poNfixed', '1', 'N fixed, ( kg N / ha ) / month, monthly stats'),
    ('Y', 'poNetPhys', '1', 'Net phys, ( kg C / ha ) / day, daily stats'),
    ('Y', 'poIntake', '1', 'Intake, ( kg dwt / ha ) / day, daily stats'),
    ('Y', 'poCtoSoil', '1', 'C to soil, ( kg C / ha ) / day, daily stats'),
    ('Y', 'poGLFwater', '1', 'GLF water, daily stats'),
    ('Y', 'poGLFN', '1', 'GLF N, daily stats'),
    ('D', 'poStockDensity', '1', 'Stock density, animals / ha'),
    ('D', 'poTotalDwt', '1', 'Total dwt, t / ha', 'poTotalDwt_ps'),
    ('D', 'poLiveDwt', '1', 'Live dwt, t / ha'),
    ('D', 'poDeadDwt', '1', 'Dead dwt, t / ha'),
    ('D', 'poLeafDwt', '1', 'Leaf dwt, t / ha'),
    ('D', 'poSheathDwt', '1', 'Sheath dwt, t / ha'),
    ('D', 'poGrainDwt', '1', 'Grain dwt, t / ha'),
    ('D', 'poRootDwt', '1', 'Root dwt, t / ha'),
    ('D', 'poLAIlive', '1', 'LAI live', 'poLAIlive_ps'),
    ('D', 'poLAIdead', '1', 'LAI dead'),
    ('D', 'poLAItot', '1', 'LAI tot'),
    ('D', 'poCutYield', '1', 'Cut yield, t / ha'),
    ('D', 'poNetPhys', '1', 'Net phys, ( kg C / ha ) / day'),
    ('D', 'poGrowthRate', '1', 'Growth rate, ( kg / ha ) / d', 'poGrowthRate_ps'),
    ('D', 'poNetPosGrowthRate', '1', 'Net pos growth rate, ( kg / ha ) / d'),
    ('D', 'poGLFwater', '1', 'GLF water'),
    ('D', 'poShootN', '1', 'Shoot N%', 'poShootN_ps'),
    ('D', 'poLiveShootN', '1', 'Live shoot N%'),
    ('D', 'poDeadShootN', '1', 'Dead shoot N%'),
    ('D', 'poRootN', '1', 'Root N%'),
    ('D', 'poGLFN', '1', 'GLF N'),
    ('D', 'poDigTotal', '100', 'Total digestibility, %'),
    ('D', 'poDigLive', '100', 'Live digestibility, %'),
    ('D', 'poDigDead', '100', 'Dead digestibility, %'),
    ('D', 'poDeadToLitter', '100', 'Dead to litter, % / day'),
    ('A', 'poET', '1', 'Annual ET, mm / year'),
    ('A', 'poTransp', '1', 'Annual transp, mm / year'),
    ('A', 'poEvap', '1', 'Annual evap, mm / year'),
    ('A', 'poRunoff', '1', 'Annual runoff, mm / year'),
    ('A', 'poDrainage', '1', 'Annual drainage, mm / year'),
    ('M', 'poET', '1', 'Monthly ET, mm / month, monthly stats'),
    ('M', 'poTransp', '1', 'Monthly transp, mm / month, monthly stats'),
    ('M', 'poEvap', '1', 'Monthly evap, mm / month, monthly stats'),
    ('M', 'poRunoff', '1', 'Monthly runoff, mm / month, monthly stats'),
    ('M', 'poDrainage', '1', 'Monthly drainage, mm / month, monthly stats'),
    ('D', 'poET', '1', 'ET, mm / day'),
    ('D', 'poTransp', '1', 'Transp, mm / day'),
    ('D', 'poEvap', '1', 'Evap, mm / day'),
    ('D', 'poRunoff', '1', 'Runoff, mm / day'),
    ('D', 'poIrrigation', '1', 'Irrigation, mm / day'),
    ('D', 'poDrainage', '1', 'Drainage, mm / day'),
    ('A', 'poSoilCbalance', '0.001', 'Annual soil C balance, ( t C / ha ) / yr'),
    ('A', 'poSoilCbalance_fast', '0.001', 'Annual fast soil C balance, ( t C / ha ) / yr'),
    ('A', 'poSoilCbalance_slow', '0.001', 'Annual slow soil C balance, ( t C / ha ) / yr'),
    ('A', 'poHalfLife_fast', '1', 'Fast pool half-life, yr'),
    ('A', 'poHalfLife_slow', '1', 'Slow pool half-life, yr'),
    ('A', 'poNleach', '1', 'Annual N leach, ( kg N / ha ) / yr'),
    ('A', 'poNrunoff', '1', 'Annual N runoff, ( kg N / ha ) / yr'),
    ('A', 'poN2Odenitr', '1', 'Annual N2O denitr, ( kg N / ha ) / yr'),
    ('A', 'poN2denitr', '1', 'Annual N2 denitr, ( kg N / ha ) / yr'),
    ('A', 'poTotalDenitr', '1', 'Annual total denitr, ( kg N / ha ) / yr'),
    ('A', 'poVolat', '1', 'Annual volat, ( kg N / ha ) / yr'),
    ('A', 'poAtmNinput', '1', 'Annual atmospheric N input, ( kg N / ha ) / yr'),
    ('A', 'poNoutput', '1', 'Annual N output, ( kg N / ha ) / yr'),
    ('A', 'poNmineralization', '1', 'Annual N mineralization, ( kg N / ha ) / yr'),
    ('A', 'poDungCin', '1', 'Annual dung C inputs, ( kg C / ha ) / yr'),
    ('A', 'poDungNin', '1', 'Annual dung N inputs, ( kg N / ha ) / yr'),
    ('A', 'poUrineNin', '1', 'Annual urine N inputs, ( kg N / ha ) / yr'),
    ('A', 'poFertN', '1', 'Annual fert N, ( kg N / ha ) / yr'),
    ('M', 'poNleach', '1', 'Monthly N leach, ( kg N / ha ) / month, monthly stats'),
    ('M', 'poN2Odenitr', '1000', 'Monthly N2O denitr, ( g N / ha ) / month, monthly stats'),
    ('M', 'poNrunoff', '1000', 'Monthly runoff, ( g N / ha ) / month, monthly stats'),
    ('M', 'poTotalDenitr', '1000', 'Monthly total denitr, ( g N / ha ) / month, monthly stats'),
    ('M', 'poVolat', '1000', 'Monthly volat, ( g N / ha ) / month, monthly stats'),
    ('M', 'poAtmNinput', '1000', 'Monthly atmospheric N input, ( g N / ha ) / month, monthly stats'),
    ('M', 'poNoutput', '1000', 'Monthly output, ( g N / ha ) / month, monthly stats'),
    ('M', 'poNmineralization', '1000', 'Monthly N mineralization, ( g N / ha ) / month, monthly stats'),
    ('M', 'poFertN', '1', 'Monthly fert N, ( kg N / ha ) / month, monthly stats'),
    ('M', 'poDungCin', '1', 'Monthly dung C, ( kg C / ha ) / month, monthly stats'),
    ('M', 'poDungNin', '1', 'Monthly dung N, ( kg N / ha ) / month, monthly stats'),
    ('M', 'poUrineNin', '1', 'Monthly urine N, ( kg N / ha ) / month, monthly stats'),
    ('D', 'poFertN', '1', 'Daily fert N, ( kg / N ha ) / d'),
    ('D', 'poDungCin', '1', 'Dung C inputs, ( kg / C ha ) / d'),
    ('D', 'poDungNin', '1', 'Dung N inputs, ( kg / N ha ) / d'),
    ('D', 'poUrineNin', '1', 'Urine N inputs, ( kg N / ha ) / d'),
    ('D', 'poLitter', '1', 'Litter, t / ha'),
    ('D', 'poDung', '1', 'Dung, t / ha'),
    ('D', 'poSoilCpc30_tot', '1', 'Total soil C 0-30cm, %'),
    ('D', 'poSoilCpc30_fast', '1', 'Fast soil C 0-30cm, %'),
    ('D', 'poSoilCpc30_slow', '1', 'Slow soil C 0-30cm, %'),
    ('D', 'poSoilCpc30_inert', '1', 'Inert soil C 0-30cm, %'),
    ('D', 'poSoilCt30_tot', '1', 'Total soil C 0-30cm, t / ha'),
    ('D', 'poSoilCt30_fast', '1', 'Fast soil C 0-30cm, t / ha'),
    ('D', 'poSoilCt30_slow', '1', 'Slow soil C 0-30cm, t / ha'),
    ('D', 'poSoilCt30_inert', '1', 'Inert soil C 0-30cm, t / ha'),
    ('D', 'poSoilCpc_0_10cm', '1', 'Soil C 0-10cm, %'),
    ('D', 'poSoilCpc_10_20cm', '1', 'Soil C 10-20cm, %'),
    ('D', 'poSoilCpc_20_30cm', '1', 'Soil C 20-30cm, %'),
    ('D', 'poSoilCpc_30_40cm', '1', 'Soil C 30-40cm, %'),
    ('D', 'poSoilCpc_40_50cm', '1', 'Soil C 40-50cm, %'),
    ('D', 'poSoilCt_0_10cm', '1', 'Soil C 0-10cm, t / ha'),
    ('D', 'poSoilCt_10_20cm', '1', 'Soil C 10-20cm, t / ha'),
    ('D', 'poSoilCt_20_30cm', '1', 'Soil C 20-30cm, t / ha'),
    ('D', 'poSoilCt_30_40cm', '1', 'Soil C 30-40cm, t / ha'),
    ('D', 'poSoilCt_40_50cm', '1', 'Soil C 40-50cm, t / ha'),
    ('D', 'poCN30_tot', '1', 'C:N (30 cm), total'),
    ('D', 'poCN30_fastslow', '1', 'C:N (30 cm), fast + slow'),
    ('D', 'poCN30_fast', '1', 'C:N (30 cm), fast'),
    ('D', 'poCN30_slow', '1', 'C:N (30 cm), slow'),
    ('D', 'poCN30_inert', '1', 'C:N (30 cm), inert'),
    ('D', 'poSoilC_tot', '1', 'Total soil carbon, t / ha'),
    ('D', 'poSoilC_fast', '1', 'Fast soil carbon, t / ha'),
    ('D', 'poSoilC_slow', '1', 'Slow soil carbon, t / ha'),
    ('D', 'poSoilC_inert', '1', 'Inert soil carbon, t / ha'),
    ('D', 'poNleach', '1000', 'N leach, ( g N / ha ) / day'),
    ('D', 'poNrunoff', '1000', 'N runoff, ( g N / ha ) / day'),
    ('D', 'poN2Odenitr', '1000', 'N2O denitr, ( g N / ha ) / day'),
    ('D', 'poN2denitr', '1000', 'N2 denitr, ( g N / ha ) / day'),
    ('D', 'poTotalDenitr', '1000', 'Total denitr, ( g N / ha ) / day'),
    ('D', 'poVolat', '1000', 'Volatilization, ( g N / ha ) / day'),
    ('D', 'poAtmNinput', '1000', 'Atmospheric N input, ( g N / ha ) / day'),
    ('D', 'poNoutput', '1000', 'Output, ( g N / ha ) / day'),
    ('D', 'poNmineralization', '1000', 'N mineralization, ( g N / ha ) / day'),
]

LAYERS = [("Soil water content, % volume", "Soil water"), ("NO3 concentration, ppm", "NO3"),
          ("NH4 concentration, ppm", "NH4")]

STAT_HEADINGS = ["Mean", "Median", "Max", "90%", "75", "25", "10", "Min"]
MONTHS = ["Jan", "Feb", "March", "April", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"]
EPOCH = datetime.date(1899, 12, 30)


def single(x):
    """The value rounded to single precision, as the exporter keeps its scale factors."""
    return struct.unpack("f", struct.pack("f", x))[0]


def percentile(samples, p):
    s = sorted(samples)
    return s[round((p - 1) * (len(s) - 1) / 99)]


def statistics(samples):
    """Mean, median, max, 90, 75, 25, 10 percentiles and min; zeros below ten years."""
    if len(samples) < 10:
        return [0.0] * 8
    return [sum(samples) / len(samples), percentile(samples, 50), max(samples), percentile(samples, 90),
            percentile(samples, 75), percentile(samples, 25), percentile(samples, 10), min(samples)]


def to_date(v):
    if isinstance(v, datetime.datetime):
        return v.date()
    if isinstance(v, datetime.date):
        return v
    if isinstance(v, (int, float)):
        return EPOCH + datetime.timedelta(days=int(v))
    return None


class Sheet:
    def __init__(self, ws):
        self.name = ws.title
        self.rows = [tuple(r) for r in ws.iter_rows(values_only=True)]

    def cell(self, row, col):
        if row - 1 < len(self.rows) and col - 1 < len(self.rows[row - 1]):
            return self.rows[row - 1][col - 1]
        return None


class Checker:
    def __init__(self, path, facts):
        self.facts = facts
        self.failures = []
        self.checked_values = 0
        self.visited = set()  # the sheets a check has read
        wb = openpyxl.load_workbook(path, read_only=True)
        self.names = wb.sheetnames
        self.sheets = {n: Sheet(wb[n]) for n in wb.sheetnames}
        wb.close()
        env = {"f_CH4": facts["f_CH4"], "f_N2O": facts["f_N2O"], "fMilkSolids": facts["fMilkSolids"],
               "fN_milk": facts["fN_milk"]}
        self.tables = {}
        for name, table in (("ghg", GHG), ("animal", ANIMAL), ("paddock", PADDOCK)):
            self.tables[name] = [(row[0], row[1], single(eval(row[2], {}, env)), row[3],
                                  row[4] if len(row) > 4 else None) for row in table]

    def sheet(self, name):
        """The sheet of that name, counted as checked."""
        self.visited.add(name)
        return self.sheets[name]

    def fail(self, msg):
        self.failures.append(msg)

    def close(self, got, want, scale, where):
        self.checked_values += 1
        if not isinstance(got, (int, float)) or abs(got - want) > 1e-5 * scale + 1e-9:
            self.fail(f"{where}: {got!r} where {want!r} was expected")

    # ---- sheet order ----
    def expected_sheets(self):
        f, ch = self.facts, self.facts["choices"]
        names = ["Info"]
        if ch["ghg"]:
            names.append("Whole farm GHG balance")
        animals = sorted(f["animals"]) if f["man_option"] != 0 else []
        if ch["stock"] and animals:
            start = 1 if max(animals) == 1 else (0 if f["include_an_averages"] else 1)
            for n in range(start, 18):
                if n == 0:
                    names += ["All animals", "Animal, summary"]
                elif n in animals:
                    names += [f"Animal {n}, data", f"Animal {n}, summary"]
        paddocks = [f["single_paddock"]] if f["single"] else sorted(f["paddocks"])
        if ch["paddock"]:
            start = 1 if f["no_paddocks"] < 2 else 0
            for n in range(start, 31):
                if n == 0:
                    names += ["Whole farm", "Whole farm summary"]
                elif n in paddocks:
                    names += [f"Pdk {n}, data", f"Pdk {n}, summary"]
        profile = f["single_paddock"] if f["single"] else ch["profile_paddock"]
        for ticked, (_, stem) in zip((ch["soil_water"], ch["soil_n"], ch["soil_n"]), LAYERS):
            if not ticked:
                continue
            if not f["single"]:
                names.append(f"{stem}, whole farm")
            if profile in f["paddocks"]:
                names.append(f"{stem}, pdk {profile}")
        return names

    # ---- daily blocks ----
    def daily(self, sheet, col, row, with_dates):
        """Dates and the title/values of the daily blocks from (row, col) rightwards."""
        dates = []
        c = col
        if with_dates:
            if [sheet.cell(row, col + i) for i in range(4)] != ["Date", "Year", "Month", "Day"]:
                self.fail(f"{sheet.name}: no date columns at row {row}, column {col}")
                return [], []
            r = row + 1
            while sheet.cell(r, col) is not None:
                d = to_date(sheet.cell(r, col))
                if d is None or [sheet.cell(r, col + i) for i in (1, 2, 3)] != [d.year, d.month, d.day]:
                    self.fail(f"{sheet.name}: row {r} date columns disagree")
                    return [], []
                if dates and d != dates[-1] + datetime.timedelta(days=1):
                    self.fail(f"{sheet.name}: row {r} does not follow the day before")
                dates.append(d)
                r += 1
            c = col + 4
            first, last = (datetime.date.fromisoformat(self.facts[k]) for k in ("first_day", "last_day"))
            if not dates or dates[0] != first or dates[-1] != last:
                span = (dates[0], dates[-1]) if dates else None
                self.fail(f"{sheet.name}: days {span} where {first} to {last} were expected")
        blocks = []
        while sheet.cell(row, c) is not None:
            blocks.append((sheet.cell(row, c), c))
            c += 1
        return dates, blocks

    def values(self, sheet, col, row, count):
        return [sheet.cell(row + 1 + i, col) for i in range(count)]

    def daily_titles(self, table, n):
        titles = []
        for kind, var, sf, title, slot in table:
            if kind != "D":
                continue
            titles.append((title, var, sf))
            if slot and n >= 1:
                species = self.facts["species"].get(str(n), {})
                for s in range(1, 9):
                    if str(s) in species:
                        titles.append((f"{title}: {species[str(s)]}", None, sf))
        return titles

    def data_sheet(self, name, table, n):
        """Checks a data sheet; returns its dates and {variable: (values, scale)} of curve 0."""
        sheet = self.sheet(name)
        if sheet.cell(1, 1) != "Simulation data":
            self.fail(f"{name}: A1 is {sheet.cell(1, 1)!r}")
        dates, blocks = self.daily(sheet, 1, 3, True)
        want = self.daily_titles(table, n)
        got = [t for t, _ in blocks]
        if got != [t for t, _, _ in want]:
            self.fail(f"{name}: daily titles {got} differ from {[t for t, _, _ in want]}")
            return dates, {}
        series = {}
        for (title, var, sf), (_, col) in zip(want, blocks):
            vals = self.block_values(sheet, title, col, len(dates))
            # A block with a cell that is not a number recomputes nothing: it has failed already.
            if vals is not None and var is not None and var not in series:
                series[var] = (vals, sf)
        return dates, series

    def block_values(self, sheet, title, col, days):
        """The daily values of the block at col; None when a cell is not a number."""
        vals = self.values(sheet, col, 3, days)
        if sheet.cell(4 + days, col) is not None:
            self.fail(f"{sheet.name}: block {title!r} runs past the last day")
        if any(not isinstance(v, (int, float)) or isinstance(v, bool) for v in vals):
            self.fail(f"{sheet.name}: block {title!r} has cells that are not numbers")
            return None
        return vals

    # ---- summaries ----
    @staticmethod
    def full_years(dates):
        if not dates:
            return []
        years = range(dates[0].year, dates[-1].year + 1)
        return [y for y in years if dates[0] <= datetime.date(y, 1, 1) and datetime.date(y, 12, 31) <= dates[-1]]

    def annual_blocks(self, sheet, entries, row, col, dates, series):
        """Annual blocks from (row, col); returns the column after them."""
        years = self.full_years(dates)
        got_years = []
        r = row + 1
        while sheet.cell(r, col) is not None:
            got_years.append(sheet.cell(r, col))
            r += 1
        if got_years != [str(y) for y in years]:
            self.fail(f"{sheet.name}: years {got_years} where {years} were expected")
        c = col + 1
        for kind, var, sf, title, _ in entries:
            if sheet.cell(row, c) != title:
                self.fail(f"{sheet.name}: column {c} row {row} is {sheet.cell(row, c)!r}, not {title!r}")
                return c + 1
            if var in series and series[var][1] != 0:
                vals, dsf = series[var]
                for i, y in enumerate(years):
                    part = [v for d, v in zip(dates, vals) if d.year == y]
                    want = sum(part) / dsf * sf
                    self.close(sheet.cell(row + 1 + i, c), want, sum(abs(v / dsf * sf) for v in part),
                               f"{sheet.name}: {title} {y}")
            c += 1
        return c

    def samples_monthly(self, dates, vals, dsf, sf, years, month):
        out, scale = [], 0.0
        for y in years:
            part = [v / dsf * sf for d, v in zip(dates, vals) if d.year == y and d.month == month]
            out.append(sum(part))
            scale = max(scale, sum(abs(p) for p in part))
        return out, scale

    def stats_blocks(self, sheet, entries, col, dates, series, monthly):
        years = self.full_years(dates)
        by_day = {}
        for var, (vals, dsf) in series.items():
            by_day[var] = {(d.year, d.timetuple().tm_yday): v for d, v in zip(dates, vals)}
        c = col
        for kind, var, sf, title, _ in entries:
            if sheet.cell(2, c) != title:
                self.fail(f"{sheet.name}: column {c} row 2 is {sheet.cell(2, c)!r}, not {title!r}")
                return c
            headings = [sheet.cell(3, c + i) for i in range(1, 9)]
            if headings != STAT_HEADINGS:
                self.fail(f"{sheet.name}: statistics headings {headings} at column {c}")
            if not monthly and sheet.cell(3, c) != "Day of year":
                self.fail(f"{sheet.name}: column {c} lacks 'Day of year'")
            labels = MONTHS if monthly else list(range(1, 366))
            got_labels = [sheet.cell(4 + i, c) for i in range(len(labels))]
            if got_labels != labels or sheet.cell(4 + len(labels), c) is not None:
                self.fail(f"{sheet.name}: row labels of {title!r} differ")
            for i in range(len(labels)):
                if var in series and series[var][1] != 0:
                    vals, dsf = series[var]
                    if monthly:
                        samples, scale = self.samples_monthly(dates, vals, dsf, sf, years, i + 1)
                    else:
                        samples = [by_day[var].get((y, i + 1), 0.0) / dsf * sf for y in years]
                        scale = max([abs(s) for s in samples] + [0.0])
                    for k, want in enumerate(statistics(samples)):
                        self.close(sheet.cell(4 + i, c + 1 + k), want, scale, f"{sheet.name}: {title} row {i + 1} stat {k}")
                else:
                    for k in range(8):
                        if not isinstance(sheet.cell(4 + i, c + 1 + k), (int, float)):
                            self.fail(f"{sheet.name}: {title} row {i + 1} holds no number")
            c += 10
        return c

    def summary_sheet(self, name, table, dates, series):
        sheet = self.sheet(name)
        if sheet.cell(1, 1) != "Annual sums":
            self.fail(f"{name}: A1 is {sheet.cell(1, 1)!r}")
        kinds = {k: [e for e in table if e[0] == k] for k in "AMY"}
        c = self.annual_blocks(sheet, kinds["A"], 3, 1, dates, series)
        c += 1
        if sheet.cell(1, c) != "Monthly stats":
            self.fail(f"{name}: 'Monthly stats' not at column {c}")
        c = self.stats_blocks(sheet, kinds["M"], c, dates, series, True)
        c += 1
        if sheet.cell(1, c) != "Daily stats":
            self.fail(f"{name}: 'Daily stats' not at column {c}")
        c = self.stats_blocks(sheet, kinds["Y"], c, dates, series, False)
        if any(v is not None for row in sheet.rows for v in row[c - 1:]):
            self.fail(f"{name}: cells beyond the last statistics block")

    def ghg_sheet(self):
        name = "Whole farm GHG balance"
        sheet = self.sheet(name)
        table = self.tables["ghg"]
        if sheet.cell(1, 1) != "Annual GHG balance":
            self.fail(f"{name}: A1 is {sheet.cell(1, 1)!r}")
        daily = [e for e in table if e[0] == "D"]
        col = len([e for e in table if e[0] == "A"]) + 4
        if sheet.cell(1, col) != "Daily GHG data":
            self.fail(f"{name}: 'Daily GHG data' not at column {col}")
        dates, blocks = self.daily(sheet, col, 3, True)
        if [t for t, _ in blocks] != [e[3] for e in daily]:
            self.fail(f"{name}: daily titles {[t for t, _ in blocks]}")
            return
        series = {}
        for e, (_, c) in zip(daily, blocks):
            vals = self.block_values(sheet, e[3], c, len(dates))
            if vals is not None:
                series.setdefault(e[1], (vals, e[2]))
        self.annual_blocks(sheet, [e for e in table if e[0] == "A"], 3, 1, dates, series)

    def profile_sheet(self, name, heading):
        sheet = self.sheet(name)
        if sheet.cell(1, 1) != heading:
            self.fail(f"{name}: A1 is {sheet.cell(1, 1)!r}, not {heading!r}")
        dates, blocks = self.daily(sheet, 1, 3, True)
        want = [f"{t}-{b} cm" for t, b in self.facts["layers_cm"][: self.facts["no_layers"]]]
        if [t for t, _ in blocks] != want:
            self.fail(f"{name}: layer titles {[t for t, _ in blocks]} differ from {want}")
        for title, col in blocks:
            self.block_values(sheet, title, col, len(dates))

    def info_sheet(self):
        sheet = self.sheet("Info")
        lines = [r[0] for r in sheet.rows if r and r[0] is not None]
        want = [f"Paddock {p}" for p in sorted(self.facts["paddocks"])]
        got = [t for t in lines if isinstance(t, str) and t.startswith("Paddock ")]
        if got != want:
            self.fail(f"Info: paddocks {got} where {want} were expected")
        if not (lines and str(lines[0]).endswith(")")) or not any(str(t).startswith("Username: ") for t in lines):
            self.fail("Info: heading or user line missing")

    def run(self):
        want = self.expected_sheets()
        if self.names != want:
            self.fail(f"sheets {self.names} where {want} were expected")
            return
        self.info_sheet()
        for name in self.names:
            if name == "Whole farm GHG balance":
                self.ghg_sheet()
            elif name.endswith(", data") or name in ("All animals", "Whole farm"):
                animal = name.startswith("Animal") or name == "All animals"
                n = 0 if name in ("All animals", "Whole farm") else int(name.split()[1].rstrip(","))
                table = self.tables["animal" if animal else "paddock"]
                dates, series = self.data_sheet(name, table, 0 if animal else n)
                summary = {"All animals": "Animal, summary", "Whole farm": "Whole farm summary"}.get(
                    name, name.replace(", data", ", summary"))
                self.summary_sheet(summary, table, dates, series)
            elif "," in name and not name.endswith("summary"):
                stem, where = name.rsplit(", ", 1)
                title = next(t for t, s in LAYERS if s == stem)
                heading = f"{title}, whole farm" if where == "whole farm" else f"{title}, paddock {where.split()[1]}"
                self.profile_sheet(name, heading)
        # A sheet no branch above read would pass unseen.
        for name in self.names:
            if name not in self.visited:
                self.fail(f"{name}: not checked")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[2], encoding="utf-8") as f:
        facts = json.load(f)
    checker = Checker(sys.argv[1], facts)
    checker.run()
    for msg in checker.failures[:50]:
        print("FAIL:", msg)
    print(f"{len(checker.names)} sheets, {len(checker.visited)} checked, {checker.checked_values} recomputed values, {len(checker.failures)} failures")
    if checker.checked_values == 0:
        print("FAIL: nothing was recomputed")
        return 1
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
