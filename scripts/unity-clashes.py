#!/usr/bin/env python3
# Lists file-local names (anonymous namespace, static, file-level types and macros) defined in more than
# one source file of the same module: such files cannot share a unity batch and belong under NO_UNITY.
# Needs universal-ctags. Usage: scripts/unity-clashes.py [source root]
import json, subprocess, sys, glob, collections, os
root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
os.chdir(root)
groups = {
 'common': glob.glob('common/*.cpp')+glob.glob('common/dag/*.cpp'),
 'config': glob.glob('config/*.cpp'), 'comm_packets': glob.glob('comm/packets/*.cpp'),
 'firmware_id': glob.glob('firmware/id/*.cpp'), 'data_symbols': glob.glob('data/symbols/*.cpp'),
 'parsers': glob.glob('parsers/*.cpp'), 'data': glob.glob('data/*.cpp'), 'comm_link': glob.glob('comm/link/*.cpp'),
 'comm_device': glob.glob('comm/device/*.cpp')+glob.glob('comm/device/tframe/*.cpp')+glob.glob('comm/device/boot/*.cpp'),
 'common_ui': glob.glob('common/ui/*.cpp'),
 'support': [f for f in glob.glob('tests/support/*.cpp') if not f.endswith('main.cpp')],
}
for d in glob.glob('tests/*/'):
    m = os.path.basename(d.rstrip('/'))
    if m != 'support': groups['test_'+m] = glob.glob(d+'*.cpp')
for g, files in sorted(groups.items()):
    seen = collections.defaultdict(set)
    for f in files:
        out = subprocess.run(['ctags','--output-format=json','--fields=+sZKEf','--kinds-c++=+pl-l','--language-force=c++','-o','-',f],capture_output=True,text=True).stdout
        for line in out.splitlines():
            t = json.loads(line)
            if t.get('_type')!='tag': continue
            kind=t.get('kind'); name=t['name']; scope=t.get('scope',''); sk=t.get('scopeKind','')
            if kind in ('local','parameter','member','enumerator') and '__anon' not in scope: continue
            if kind=='prototype': continue
            anon = scope.startswith('__anon') and '::' not in scope
            filescope = t.get('file',False)
            if kind=='macro' or anon or (not scope and kind in ('struct','class','enum','typedef','union','variable','function') and (filescope or kind!='function')) or (kind=='enumerator' and not scope):
                if kind=='function' and scope and not anon: continue
                seen[name].add(f)
    for n, fs in sorted(seen.items()):
        if len(fs)>1: print(g, n, ' '.join(sorted(fs)))
