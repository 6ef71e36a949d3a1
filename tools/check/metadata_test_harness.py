# For the tests: loads a map's metadata file the way a server does (imported as a Python
# module, read as UTF-8) and calls its functions with stand-in connection and team objects.
#
#   python3 metadata_test_harness.py META.txt CALLS
#
# prints one line per fact or call:
#   ascii yes|no               the file holds only ASCII bytes
#   modules NAME ...           the modules the file imported, sorted
#   string NAME VALUE          ascii() of name, version, author, description, or MISSING
#   spawn TEAM_ID X Y Z        one call of get_spawn_location, or "spawn TEAM_ID None"
#   entity TEAM_ID ENTITY_ID X Y Z   one call of get_entity_location, or "... None"
# get_spawn_location is called CALLS times for teams 0 and 1 and ten times for the other
# ids; get_entity_location CALLS // 8 times for each team 0, 1 and entity 0..3, and ten
# times for each other entity id. Python's random is seeded, so a run repeats.
import importlib.machinery
import importlib.util
import random
import sys
import types


class Team:
    def __init__(self, team_id):
        self.id = team_id


class Connection:
    def __init__(self, team_id):
        self.team = Team(team_id)


def load(path):
    loader = importlib.machinery.SourceFileLoader("map_metadata", path)
    found = importlib.util.spec_from_loader("map_metadata", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def show(location):
    if location is None:
        return "None"
    x, y, z = location
    return "%d %d %d" % (x, y, z)


def main():
    path, calls = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = f.read()
    print("ascii", "yes" if all(b < 128 for b in data) else "no")
    module = load(path)
    imported = sorted(v.__name__ for v in vars(module).values() if isinstance(v, types.ModuleType))
    print("modules", " ".join(imported))
    for key in ("name", "version", "author", "description"):
        print("string", key, ascii(getattr(module, key)) if hasattr(module, key) else "MISSING")
    random.seed(1)
    for team_id, count in ((0, calls), (1, calls), (2, 10), (-1, 10), (255, 10)):
        for _ in range(count):
            print("spawn", team_id, show(module.get_spawn_location(Connection(team_id))))
    for team_id in (0, 1):
        for entity_id in (0, 1, 2, 3):
            for _ in range(calls // 8):
                print("entity", team_id, entity_id, show(module.get_entity_location(Team(team_id), entity_id)))
        for entity_id in (4, -1, "flag"):
            for _ in range(10):
                print("entity", team_id, entity_id, show(module.get_entity_location(Team(team_id), entity_id)))


main()
