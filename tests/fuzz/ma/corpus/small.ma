createNode transform -n "t";
setAttr ".t" -type "double3" 1 2 3;
createNode mesh -n "s" -p "t";
setAttr -s 3 ".vt[0:2]" 0 0 0 1 0 0 0 1 0;
setAttr -s 3 ".ed[0:2]" 0 1 0 1 2 0 2 0 0;
setAttr ".fc[0]" -type "polyFaces" f 3 0 1 2 mu 0 3 0 1 2;
addAttr -ci true -sn "c" -ln "c" -nc 2 -at "compound";
addAttr -ci true -sn "c1" -ln "c1" -at "double" -p "c";
setAttr ".aal" -type "attributeAlias" {"a","c.c1"};
setAttr ".m" -type "matrix" "xform" 1 1 1 0 0 0 0 0 0 0;
file -r -ns "r" -rfn "rRN" "ref_cube.ma";
if (1) { createNode network; }
