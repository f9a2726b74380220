// The site's files made small, at build time (run by site.cmake):
//
//   node pack.mjs minify PACKAGES FROM SITE FILE...
//     each FILE (JavaScript or CSS) of the folder FROM, minified by esbuild
//     from the npm packages in PACKAGES, written to SITE;
//   node pack.mjs compress SITE
//     beside every file of SITE, a gzip (.gz) and a brotli (.br) copy at
//     their best compression, for a server that serves them to browsers
//     that take them. Both are node's own zlib; neither copy holds a time,
//     so a build makes the same bytes every time.
import fs from 'fs';
import path from 'path';
import zlib from 'zlib';
import { createRequire } from 'module';

const [step, ...args] = process.argv.slice(2);

function minify(packages, from, site, files) {
  const esbuild = createRequire(path.join(packages, 'x.js'))('esbuild');
  for (const file of files) {
    const source = fs.readFileSync(path.join(from, file), 'utf8');
    const { code } = esbuild.transformSync(source, {
      loader: path.extname(file).slice(1), minify: true, charset: 'utf8',
      target: 'chrome100', legalComments: 'none',
    });
    fs.writeFileSync(path.join(site, file), code);
  }
}

function filesOf(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const file = path.join(dir, e.name);
    return e.isDirectory() ? filesOf(file) : [file];
  });
}

function compress(site) {
  for (const file of filesOf(site)) {
    if (/\.(gz|br)$/.test(file)) continue;
    const bytes = fs.readFileSync(file);
    fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, { level: 9 }));
    fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }));
  }
}

if (step === 'minify') minify(args[0], args[1], args[2], args.slice(3));
else if (step === 'compress') compress(args[0]);
else throw new Error(`pack.mjs: no step "${step}"`);
