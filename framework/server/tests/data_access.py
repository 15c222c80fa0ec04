"""The data-access units against the catalog a build writes: the shop
project (tests/data/shop.bvp) gets its database from shop.sql through
isql-fb (embedded engine), its catalog from the build's generators
(bvrtool generate), then rtdbtest runs its cases on that catalog.

data_access.py <bvrtool> <rtdbtest> <scratch> <engine folder> <shop.sql> <shop.bvp> <expected> [--write]"""
import os
import shutil
import subprocess
import sys


def main(argv):
    if len(argv) not in (8, 9):
        print(__doc__)
        return 2
    bvrtool, rtdbtest, scratch, engine, sql, project, expected = argv[1:8]
    project_folder = scratch + '-project'
    shutil.rmtree(project_folder, ignore_errors=True)
    os.makedirs(project_folder)
    for name in ('lock', 'tmp'):
        os.makedirs(os.path.join(engine, name), exist_ok=True)
    # The engine folders rtdbtest uses.
    env = dict(os.environ, FIREBIRD=os.path.join(engine, 'root'), FIREBIRD_LOCK=os.path.join(engine, 'lock'),
               FIREBIRD_TMP=os.path.join(engine, 'tmp'))
    shutil.copy(project, os.path.join(project_folder, 'shop.bvp'))
    database = os.path.join(project_folder, 'shop.fdb')
    script = os.path.join(project_folder, 'make.sql')
    with open(script, 'w') as f:
        f.write("SET SQL DIALECT 3;\nCREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\nINPUT '%s';\n"
                % (database.replace("'", "''"), os.path.abspath(sql).replace("'", "''")))
    subprocess.run(['isql-fb', '-q', '-i', script], check=True, env=env, timeout=120)
    catalog = os.path.join(project_folder, 'shop.Bvr')
    subprocess.run([bvrtool, 'generate', os.path.join(project_folder, 'shop.bvp'), catalog], check=True, env=env,
                   timeout=120)
    return subprocess.run([rtdbtest, scratch, engine, sql, catalog, expected] + argv[8:], timeout=600).returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv))
