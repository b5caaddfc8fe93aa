#!/usr/bin/env python3
"""Writes the browser edition's one self-contained page: src/editions/web/page/index.html with
src/editions/web/page/page.css as its style and, as its scripts, the two builds of the program
(each its wasm inside, packaging/make_web_package.sh passes them) and
src/editions/web/page/page.js, all inline, so that the page loads nothing, from anywhere: it
runs opened straight from the file, as downloaded, as well as served.

Its Content-Security-Policy lets only these inline scripts and this style
run (each named by its SHA-256), the program's wasm be compiled (and, in
browsers that do not know 'wasm-unsafe-eval', eval too), and images
and fetches come from data: addresses (the page's icon, the wasm inside the
program's script); nothing may be loaded from
another address, nor sent to one. With --site the page is the hosted
site's index.html: it names its manifest and may load it, its icons and its
service worker from its own site. The page travels alone, so it carries
the licences of what it holds (NOTICES: Tarvennix's own and the
third-party notices) in a comment at its end.

  make_page.py [--site] SIMD_JS PLAIN_JS NOTICES OUTPUT
"""
import base64
import hashlib
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode('ascii')


def replace_once(page, old, new):
    if page.count(old) != 1:
        sys.exit('make_page.py: src/editions/web/page/index.html does not hold %r once' % old)
    return page.replace(old, new)


def main():
    args = sys.argv[1:]
    site = args[:1] == ['--site']
    if site:
        args = args[1:]
    if len(args) != 4:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    simd_js, plain_js, notices, output = args
    page = read(os.path.join(ROOT, 'src', 'editions', 'web', 'page', 'index.html'))
    style = read(os.path.join(ROOT, 'src', 'editions', 'web', 'page', 'page.css'))
    scripts = [read(simd_js), read(plain_js), read(os.path.join(ROOT, 'src', 'editions', 'web', 'page', 'page.js'))]
    for text in scripts + [style]:
        # An inline script or style ends at the first "</script" or "</style".
        if '</script' in text.lower() or '</style' in text.lower():
            sys.exit('make_page.py: a script or the style would end the page\'s element early')

    icon = read(os.path.join(ROOT, 'packaging', 'tarvennix.svg'))
    icon_uri = 'data:image/svg+xml;base64,' + base64.b64encode(icon.encode('utf-8')).decode('ascii')
    head = ['<link rel="icon" href="%s">' % icon_uri]
    policy = ["default-src 'none'",
              # Compiling wasm needs 'wasm-unsafe-eval', which Safari before
              # 16 does not know: it asks for 'unsafe-eval'. The page takes
              # 'unsafe-eval' away again at once where the browser knows the
              # narrower word (src/editions/web/page/page.js, TightenPolicy).
              "script-src %s 'wasm-unsafe-eval' 'unsafe-eval'" % ' '.join(digest(s) for s in scripts),
              "style-src %s" % digest(style),
              "img-src data:%s" % (" 'self'" if site else ''),
              # The program's runtime reads its wasm from the data: address
              # it is kept at, by fetch.
              "connect-src data:",
              "base-uri 'none'", "form-action 'none'"]
    if site:
        head += ['<link rel="manifest" href="manifest.webmanifest">',
                 '<link rel="apple-touch-icon" href="icon-192.png">']
        policy += ["manifest-src 'self'", "worker-src 'self'"]
    page = replace_once(page, '<meta charset="utf-8">\n',
                        '<meta charset="utf-8">\n<meta http-equiv="Content-Security-Policy" content="%s">\n'
                        % '; '.join(policy))
    page = replace_once(page, '<link rel="icon" href="data:,">', '\n'.join(head))
    page = replace_once(page, '<link rel="stylesheet" href="page.css">', '<style>%s</style>' % style)
    page = replace_once(page, '<script src="page.js"></script>',
                        ''.join('<script>%s</script>' % s for s in scripts))
    licences = read(notices)
    if '-->' in licences or '--!>' in licences:
        sys.exit('make_page.py: the notices would end their comment early')
    page += '<!--\n%s-->\n' % licences
    with open(output, 'w', encoding='utf-8', newline='\n') as f:
        f.write(page)


if __name__ == '__main__':
    main()
