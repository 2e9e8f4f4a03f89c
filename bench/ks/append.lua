local piece = ""
for i = 1, 100 do piece = piece .. "0123456789" end
local s = ""
for i = 1, 1000 do s = s .. piece end
print(#s)
